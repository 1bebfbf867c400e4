#pragma once
// One detected JTAG cable and its family, as every adapter and capture path names it. What a
// family is called and how it connects is its record in adapter_kinds.h.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace qv::backends {

enum class AdapterKind : std::uint8_t {
    FtdiMpsse = 0,
    UsbBlaster = 1,
    Lattice = 2,
    XilinxVivado = 3,
};

// "ftdi_mpsse", "usb_blaster", "lattice" or "xilinx_vivado": the JSON form agents see (the
// kind's record in adapter_kinds.h).
std::string_view adapter_kind_text(AdapterKind kind);

struct AdapterDescriptor {
    std::string name;
    std::optional<std::string> serial_number;
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::uint16_t bus = 0;   // 0 for cables from the D2XX list
    std::uint16_t port = 0;  // USB device address; 0 for cables from the D2XX list
    AdapterKind kind = AdapterKind::FtdiMpsse;

    // Two descriptors are the same adapter when all seven fields agree.
    bool operator==(const AdapterDescriptor&) const = default;

    // Keys come out sorted; the ids are decimal numbers and serial_number is left out when absent.
    nlohmann::json serialize() const;
};

// The name, with the serial number in brackets when there is one.
std::string adapter_label(const AdapterDescriptor& adapter);

}  // namespace qv::backends