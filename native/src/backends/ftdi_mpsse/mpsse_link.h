#pragma once
// Turning an open D2XX handle into a working MPSSE JTAG link: transfer parameters, MPSSE mode,
// synchronisation, idle pin levels and the TCK divisor.

#include <array>
#include <cstdint>
#include <string>

#include "base/result.h"
#include "backends/ftdi_mpsse/d2xx_api.h"

namespace qv::backends::ftdi_mpsse {

inline constexpr std::array<std::uint8_t, 6> kMpsseInitSequence = {0x8A, 0x97, 0x8D, 0x80, 0x08, 0x0B};

struct TckSetting {
    std::uint16_t divisor = 0;
    std::uint32_t actual_hz = 0;
};

// The divisor for a requested TCK (clamped to 1..24 MHz) and the frequency the chip then runs,
// the fastest one not above the request.
TckSetting mpsse_tck_setting(std::uint32_t requested_hz);

// The whole set-up sequence; the actual TCK in Hz or the first failing step's sentence.
Result<std::uint32_t, std::string> configure_mpsse_link(const D2xxApi& api, FtHandle handle,
                                                        std::uint32_t requested_tck_hz);

Status<std::string> sync_mpsse(const D2xxApi& api, FtHandle handle);

Result<std::uint32_t, std::string> set_mpsse_tck(const D2xxApi& api, FtHandle handle, std::uint32_t requested_tck_hz);

// Writes all bytes in one call; false on a status error or a short write.
bool write_all(const D2xxApi& api, FtHandle handle, const std::uint8_t* bytes, std::uint32_t length);

}  // namespace qv::backends::ftdi_mpsse