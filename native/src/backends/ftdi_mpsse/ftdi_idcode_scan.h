#pragma once
// Reading the chain's IDCODEs directly over an MPSSE adapter, and the single-TAP verdict that
// FTDI capture requires.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "backends/chain_report.h"
#include "backends/ftdi_mpsse/d2xx_api.h"

namespace qv::backends::ftdi_mpsse {

using IdcodeScanBytes = std::array<std::uint8_t, 32>;

// Reset, Shift-DR, 256 ones in while 32 bytes come back, back to Run-Test/Idle.
std::vector<std::uint8_t> idcode_scan_command();
// The first 32 bits again, the last 8 of them through bit-mode transfers.
std::vector<std::uint8_t> idcode_read_check_command();

// Two upper-case hex digits per byte, separated by single blanks.
std::string format_idcode_scan_bytes(const IdcodeScanBytes& bytes);

Result<ChainScanReport, std::string> decode_ftdi_idcodes(const IdcodeScanBytes& bytes);

// The 32-bit word rebuilt from the read-check answer's five bytes.
std::uint32_t read_check_word(const std::array<std::uint8_t, 5>& answer);

Status<std::string> verify_idcode_bit_read(const D2xxApi& api, FtHandle handle, std::uint32_t byte_read_word);

Result<ChainScanReport, std::string> ftdi_scan_idcodes(const D2xxApi& api, FtHandle handle);

// Nothing when the stream proves a chain of one TAP, else the refusal text.
std::optional<std::string> ftdi_single_tap_verdict(const ChainScanReport* report);

// "6.000": Hz written as MHz, rounded to exactly three decimals.
std::string format_mhz(std::uint32_t hz);

struct FtdiIdcodeCheck {
    Result<ChainScanReport, std::string> result;
    std::uint32_t tck_hz = 0;  // the TCK now set on the device
    std::optional<std::string> recovery_note;
};

// The FTDI identity read with one retry at 3 MHz when the first scan fails above 3 MHz.
FtdiIdcodeCheck ftdi_idcode_check(const D2xxApi& api, FtHandle handle, std::uint32_t tck_hz);

}  // namespace qv::backends::ftdi_mpsse