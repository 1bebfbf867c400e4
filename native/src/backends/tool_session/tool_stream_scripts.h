#pragma once
// The Tcl scripts of the persistent vendor-tool capture sessions. Each opens the one cable and
// capture target, shifts SAMPLE into the instruction register once, prints a ready line, then
// captures the boundary register forever, one "QUELLMAR_SAMPLE=<index>,<µs>,<hex>" line each.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

std::string vivado_stream_script(const StreamScriptValues& values);
std::string quartus_stream_script(const StreamScriptValues& values);

}  // namespace qv::backends::tool_session