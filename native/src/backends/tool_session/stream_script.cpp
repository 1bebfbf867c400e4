/*
 * Produces the Tcl text of a capture script from register values and names. sample_loop_tcl leaves
 * {IRL} and {DRL} in its output, so that text still has to go through fill_stream_script. Values
 * are pasted in as given, without Tcl quoting; checked_tcl_name is what limits a name's characters
 * beforehand.
 */
#include "backends/tool_session/stream_script.h"

#include "base/ascii_trim.h"

#include <algorithm>
#include <cstdio>

namespace qv::backends::tool_session {
namespace {

// Plain ranges, because std::isalnum depends on the locale and is undefined for negative char
// values.
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string format_register_hex(const std::vector<std::uint8_t>& bytes, std::uint32_t bits) {
    // At least one digit, so a width of 0 prints "0". Ten bits need three digits: bytes 34 02
    // (hex) become "0234", and the surplus leading digit is cut to give "234".
    const std::size_t digits = std::max<std::size_t>(1, (static_cast<std::size_t>(bits) + 3) / 4);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", *it);
        text += pair;
    }
    if (text.size() > digits) return text.substr(text.size() - digits);
    return std::string(digits - text.size(), '0') + text;
}

std::string fill_stream_script(std::string_view templ, const StreamScriptValues& v) {
    std::string out;
    out.reserve(templ.size() + v.ir_hex.size() + v.dr_hex.size() + v.selection_tcl.size());
    std::size_t i = 0;
    while (i < templ.size()) {
        if (templ[i] == '{') {
            const std::size_t close = templ.find('}', i);
            // Without a closing brace the key is empty and matches nothing, so `close + 1` below
            // is reached only when a brace was found.
            const std::string_view key = templ.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
            const std::string* text = nullptr;
            std::string number;
            if (key == "IRL") number = std::to_string(v.ir_length);
            else if (key == "DRL") number = std::to_string(v.dr_length);
            else if (key == "IRH") text = &v.ir_hex;
            else if (key == "DRH") text = &v.dr_hex;
            else if (key == "FRAGMENT") text = &v.selection_tcl;
            // `text` is set even for an empty value, which then replaces its placeholder with
            // nothing. Inserted text is not scanned again.
            if (text || !number.empty()) {
                out += text ? *text : number;
                i = close + 1;
                continue;
            }
        }
        // An unknown key copies just its brace and moves on one character, so Tcl's own braces
        // survive and a placeholder nested in them, as in "{set n {DRL}}", is still filled.
        out += templ[i++];
    }
    return out;
}

std::string sample_loop_tcl(std::string_view device, std::string_view shift, std::string_view on_failure) {
    std::string failure;
    // The `<=` gives an empty `on_failure` one blank line. A missing newline is clamped to the
    // text's size, which puts `start` past the end and finishes the loop.
    for (std::size_t start = 0; start <= on_failure.size();) {
        const std::size_t end = std::min(on_failure.find('\n', start), on_failure.size());
        failure += "        ";
        failure += on_failure.substr(start, end - start);
        failure += '\n';
        start = end + 1;
    }
    std::string out = "puts \"QUELLMAR_READY=";
    out += device;
    out += R"(,{IRL},{DRL}"
flush stdout
set t0 [clock microseconds]
set i 0
while {1} {
    if {[catch {set dr [)";
    out += shift;
    out += "]} message]} {\n";
    // These lines run inside the `if` that caught the failure. Unless they leave or restart the
    // loop, the script goes on to print a sample with whatever `dr` holds.
    out += failure;
    out += R"(    }
    set now [clock microseconds]
    puts "QUELLMAR_SAMPLE=$i,[expr {$now - $t0}],$dr"
    incr i
    flush stdout
}
)";
    return out;
}

bool is_safe_tcl_name(std::string_view text, std::string_view extra) {
    if (text.size() > 128) return false;
    for (char c : text) {
        if (!is_ascii_alnum(c) && extra.find(c) == std::string_view::npos) return false;
    }
    return true;
}

Result<std::string, std::string> checked_tcl_name(const std::optional<std::string>& given, std::string_view extra,
                                                  std::string_view refusal) {
    const std::string_view name = given ? base::trim_ascii_whitespace(*given) : std::string_view();
    // An absent or all-blank name is empty, passes the check and comes back as an empty string,
    // not as the refusal.
    if (!is_safe_tcl_name(name, extra)) return err(std::string(refusal));
    return std::string(name);
}

}  // namespace qv::backends::tool_session
