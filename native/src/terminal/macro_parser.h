#pragma once
// The Tera Term subset: send, sendln, wait, pause/mpause/delay, logopen/logclose/logwrite/
// messagebox and end/stop/exit, one command a line, "#" and ";" start comments. Parsing is all
// or nothing: the first bad line rejects the macro with "Line N: ...".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "terminal/terminal_step.h"

namespace qv::terminal {

Result<std::vector<TerminalStep>, std::string> parse_macro_steps(std::string_view text);

// The contents of a text quoted in matching single or double quotes, after trimming.
std::optional<std::string> strip_matching_quotes(std::string_view text);

// A decimal unsigned 64-bit number with at most one leading "+".
std::optional<std::uint64_t> parse_macro_number(std::string_view text);

}  // namespace qv::terminal
