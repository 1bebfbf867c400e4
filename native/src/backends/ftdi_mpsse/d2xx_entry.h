#pragma once
// One entry of the D2XX device list, as the adapter listing and the connect step read it.

#include <cstdint>
#include <string>

namespace qv::backends::ftdi_mpsse {

// D2XX device type numbers used by the channel rules.
namespace ftdi_type {
inline constexpr std::uint32_t kFt2232h = 6;
inline constexpr std::uint32_t kFt4232h = 7;
inline constexpr std::uint32_t kFt232h = 8;
inline constexpr std::uint32_t kFt4232ha = 24;
}  // namespace ftdi_type

struct D2xxDeviceEntry {
    std::uint32_t type = 0;  // the D2XX FT_DEVICE number
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::string serial_number;  // as the list reports it, untrimmed
    std::string description;    // as the list reports it, untrimmed
};

}  // namespace qv::backends::ftdi_mpsse