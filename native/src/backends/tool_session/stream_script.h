#pragma once
// What the persistent vendor-tool capture scripts share. Each opens the one cable and capture
// target, shifts SAMPLE into the instruction register once, prints a ready line, then captures
// the boundary register forever, one "QUELLMAR_SAMPLE=<index>,<µs>,<hex>" line each. The
// vendor's own script lives with its backend (quartus/, vivado/).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qv::backends::tool_session {

// The register value as ceil(bits / 4) upper-case hex digits, most significant first, from bytes
// that are little-endian by bit. No bytes gives all zeros.
std::string format_register_hex(const std::vector<std::uint8_t>& bytes, std::uint32_t bits);

struct StreamScriptValues {
    std::uint32_t ir_length = 0;
    std::string ir_hex;
    std::uint32_t dr_length = 0;
    std::string dr_hex;
    std::string selection_tcl;  // the cable (Quartus) or target (Vivado) fragment
};

// Fills {IRL}, {IRH}, {DRL}, {DRH} and {FRAGMENT} of a vendor's script template.
std::string fill_stream_script(std::string_view templ, const StreamScriptValues& values);

// The end every capture script shares, as template text: the ready line naming `device` (a Tcl
// word), then one sample line per `shift` (a Tcl command that returns the boundary register in
// hex) until the tool is stopped. A failed shift runs the `on_failure` lines, which see the tool's
// text in `message`.
std::string sample_loop_tcl(std::string_view device, std::string_view shift, std::string_view on_failure);

// Cable names and serials are pasted into generated scripts, so they are checked first: at most
// 128 characters, ASCII letters and digits and the `extra` characters only.
bool is_safe_tcl_name(std::string_view text, std::string_view extra);

// The given cable name or serial without surrounding white space (empty when none is given), or
// `refusal` when it is not a safe Tcl name.
Result<std::string, std::string> checked_tcl_name(const std::optional<std::string>& given, std::string_view extra,
                                                  std::string_view refusal);

}  // namespace qv::backends::tool_session
