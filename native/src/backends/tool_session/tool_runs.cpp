/*
 * Turns a finished tool's exit status and its two output texts into strings fit for messages.
 */
#include "backends/tool_session/tool_runs.h"

#include <cstdint>
#include <cstdio>

#include "base/ascii_trim.h"

namespace qv::backends::tool_session {

std::string exit_status_text(const platform::ExitStatus& status) {
    // An exit code takes precedence over a signal if both are set.
    if (status.code) {
        const auto code = static_cast<std::uint32_t>(*status.code);
        // Such codes are negative as signed numbers: -1073741515 is shown as 0xc0000135.
        if (code & 0x80000000u) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%x", code);
            return std::string("exit code: ") + hex;
        }
        return "exit code: " + std::to_string(*status.code);
    }
    if (status.signal) return "signal: " + std::to_string(*status.signal);
    return "exit code: unknown";
}

std::string joined_tool_output(const std::string& out, const std::string& err_text) {
    // Blank error text returns the output unchanged, without an added line feed.
    if (base::trim_ascii_whitespace(err_text).empty()) return out;
    return out + "\n" + err_text;
}

}  // namespace qv::backends::tool_session
