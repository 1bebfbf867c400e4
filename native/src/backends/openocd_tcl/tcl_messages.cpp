/*
 * Puts catch's status in front of a Tcl command's result, then splits such a reply into a value or
 * an error. Wrapping and unwrapping depend on one format: status, one blank, then the result or
 * message. Reading the log is a separate step over text the caller supplies.
 */
#include "backends/openocd_tcl/tcl_messages.h"

#include <charconv>

#include "backends/openocd_tcl/tcl_words.h"
#include "base/text_lines.h"

namespace qv::backends::openocd_tcl {
namespace {

bool is_status_code(std::string_view text) {
    // The whole text must be one int: "-107" passes, while "1x", "+1" and a value too large for
    // int do not.
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string wrap_command(std::string_view command) {
    // The reply is the value of the last set. The command stands inside braces, so its own braces
    // must balance.
    return "set qv_status [catch {" + std::string(command) + "} qv_result]; set qv_reply \"$qv_status $qv_result\"";
}

std::string shown_reply(std::string_view reply) {
    constexpr std::size_t kShown = 120;
    std::string shown(trimmed(reply).substr(0, kShown));
    return shown.empty() ? "(empty)" : shown;
}

Result<std::string, OpenOcdError> unwrap_reply(std::string_view reply) {
    const std::size_t blank = reply.find(' ');
    // "1 no target" gives status "1" and rest "no target". A bare "0" has no blank and succeeds
    // with an empty result.
    const std::string_view status = reply.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view{} : reply.substr(blank + 1);
    if (status == "0") return std::string(rest);
    // A command that fails with an OpenOCD status code (-107) leaves its message in the log only.
    if (!is_status_code(status)) return err(OpenOcdError(OpenOcdErrorKind::UnexpectedReply, shown_reply(reply)));
    return err(OpenOcdError(OpenOcdErrorKind::CommandFailed, std::string(trimmed(rest))));
}

std::string last_error_line(std::string_view log) {
    constexpr std::string_view kPrefix = "Error: ";
    std::string_view last;
    for (const std::string_view line : base::text_lines(log))
        if (line.starts_with(kPrefix)) last = trimmed(line.substr(kPrefix.size()));
    return std::string(last);
}

}  // namespace qv::backends::openocd_tcl
