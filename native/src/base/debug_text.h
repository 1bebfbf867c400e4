#pragma once
// A text as a debug listing shows it: in double quotes, with quotes, backslashes and control
// characters escaped (\n, \r, \t, \0, \u{1b}); other bytes as they are.

#include <string>
#include <string_view>

namespace qv::base {

std::string debug_text(std::string_view text);

}  // namespace qv::base
