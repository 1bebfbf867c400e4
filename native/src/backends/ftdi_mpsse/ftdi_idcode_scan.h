#pragma once
// Reading the chain's IDCODEs directly over an MPSSE adapter: every TAP with its IDCODE, in the
// listing's order (from the TDI end, as Quartus lists the same board).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "backends/chain_report.h"
#include "backends/ftdi_mpsse/d2xx_api.h"
#include "backends/tap_chain/ir_path_check.h"

namespace qv::backends::ftdi_mpsse {

using IdcodeScanBytes = std::array<std::uint8_t, 32>;

// Reset, Shift-DR, 256 ones in while 32 bytes come back, back to Run-Test/Idle.
std::vector<std::uint8_t> idcode_scan_command();
// The first 32 bits again, the last 8 of them through bit-mode transfers.
std::vector<std::uint8_t> idcode_read_check_command();

// Two upper-case hex digits per byte, separated by single blanks.
std::string format_idcode_scan_bytes(const IdcodeScanBytes& bytes);
// The bytes back from that text; nothing for any other text.
std::optional<IdcodeScanBytes> parse_idcode_scan_bytes(std::string_view text);

inline constexpr std::string_view kFtdiCableName = "FTDI MPSSE";
inline constexpr std::string_view kUnknownFtdiTapName = "Unknown FTDI JTAG device";

// Every TAP from the TDI end: its IDCODE, or nothing for one that came up in BYPASS. Fails
// unless at least one IDCODE and the end of the chain came out.
Result<std::vector<std::optional<std::uint32_t>>, std::string> decode_ftdi_chain(const IdcodeScanBytes& bytes);

// The listing of decode_ftdi_chain: the TAPs with an IDCODE, known ones named, ARM debug ports
// marked as never the capture target.
Result<ChainScanReport, std::string> decode_ftdi_idcodes(const IdcodeScanBytes& bytes);

// The 32-bit word rebuilt from the read-check answer's five bytes.
std::uint32_t read_check_word(const std::array<std::uint8_t, 5>& answer);

Status<std::string> verify_idcode_bit_read(const D2xxApi& api, FtHandle handle, std::uint32_t byte_read_word);

Result<ChainScanReport, std::string> ftdi_scan_idcodes(const D2xxApi& api, FtHandle handle);

// Shifts the IR path check (tap_chain/ir_path_check.h) for `ir_lengths` (from the TDI end): what
// differs, nothing when the cable agrees, or the transfer's failure. Leaves every TAP in BYPASS.
Result<std::optional<tap_chain::IrPathMismatch>, std::string> ftdi_check_ir_path(const D2xxApi& api, FtHandle handle,
                                                                                std::span<const std::uint32_t> ir_lengths);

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