#pragma once
// The Tcl text the boundary-scan link sends to OpenOCD and the readers of its replies. Nothing
// a user typed reaches this text unchecked: TAP names are made here, numbers are formatted
// here, and adapter settings pass safe_setting first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/openocd_jtag/jtag_link_error.h"
#include "base/result.h"

namespace qv::backends::openocd_jtag {

// One device of the chain as the caller declares it: its IDCODE (none for a TAP that has none)
// and its instruction-register length, from a BSDL or from the device's kind.
struct TapDeclaration {
    std::optional<std::uint32_t> idcode;
    std::uint32_t ir_length = 0;

    bool operator==(const TapDeclaration&) const = default;
};

// An IDCODE as OpenOCD writes and reads it: 0x and eight lower-case hex digits.
std::string hex32(std::uint32_t value);

// One row of OpenOCD's `scan_chain` table.
struct ScanChainRow {
    std::string tap;
    std::optional<std::uint32_t> idcode;    // none: the TAP came up in BYPASS
    std::optional<std::uint32_t> expected;  // none: nothing declared
    std::uint32_t ir_length = 0;

    bool operator==(const ScanChainRow&) const = default;
};

inline constexpr std::uint32_t kShortestIr = 2;
inline constexpr std::uint32_t kLongestIr = 64;

// The text, or UnsafeSetting: only letters, digits and . _ / + - are taken (an interface file's
// path, a serial number), and nothing that starts with '-'.
Result<std::string, JtagLinkError> safe_setting(std::string_view text);

// "qv1.tap": the OpenOCD name of the device at `position` (1-based, TDI end first).
std::string tap_name(std::size_t position);

// The `jtag newtap` commands for a chain listed from the TDI end, as OpenOCD wants them: from
// the TDO end. BadScanData for an IR length outside 2 to 64 bits.
Result<std::string, JtagLinkError> newtap_commands(const std::vector<TapDeclaration>& chain);

// The rows of a `scan_chain` reply in OpenOCD's order (the TDO end first).
Result<std::vector<ScanChainRow>, JtagLinkError> parse_scan_chain(std::string_view reply);

// An SVF scan of the whole IR path that passes only when it is `total_ir_length` bits long: a
// zero followed by ones goes in, and the zero must come out right after that many bits. The
// path holds all ones (BYPASS) after it, whatever its length.
std::string ir_path_check_svf(std::uint32_t total_ir_length);
// "svf {PATH} quiet", or UnsafeSetting for a path Tcl could misread.
Result<std::string, JtagLinkError> svf_command(const std::string& path);

// "adapter speed 1500" for 1.5 MHz (kHz, rounded, at least 1).
std::string adapter_speed_command(std::uint32_t tck_hz);
// The clock in hertz from "adapter speed: 1523 kHz"; nothing for anything else.
std::optional<std::uint32_t> parse_adapter_speed(std::string_view reply);

// "irscan qv2.tap 0x005": `ir_bytes` (bit k = bit k%8 of byte k/8) into one TAP; OpenOCD puts
// every other TAP in BYPASS.
Result<std::string, JtagLinkError> irscan_command(std::size_t position, const std::vector<std::uint8_t>& ir_bytes,
                                                  std::uint32_t ir_length);

// The name of the batch procedure boundary_batch_proc defines.
inline constexpr std::string_view kBatchProc = "qv_boundary";
// Defines `qv_boundary COUNT`: COUNT `drscan`s of the device's boundary register with `dr_fill`
// shifted in, their values as one Tcl list, all in one round trip.
Result<std::string, JtagLinkError> boundary_batch_proc(std::size_t position, const std::vector<std::uint8_t>& dr_fill,
                                                       std::uint32_t dr_length);

// One `drscan` value (hex digits, most significant first) as register bytes (bit k = bit k%8 of
// byte k/8); nothing unless it holds the digits of the whole bytes of `bits` (as OpenOCD prints
// it) or of the bits alone, and no bit beyond them.
std::optional<std::vector<std::uint8_t>> decode_drscan_hex(std::string_view hex, std::uint32_t bits);

// The `count` registers of a batch reply; UnexpectedReply when any is missing or unreadable.
Result<std::vector<std::vector<std::uint8_t>>, JtagLinkError> parse_boundary_batch(std::string_view reply,
                                                                                   std::size_t count,
                                                                                   std::uint32_t bits);

}  // namespace qv::backends::openocd_jtag
