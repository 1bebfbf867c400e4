#pragma once
// Trimming ASCII white space (blank, tab, line feed, carriage return, form feed, vertical tab) from
// both ends, as device lists and tool output need it: other bytes are never touched.

#include <optional>
#include <string>
#include <string_view>

namespace qv::base {

std::string_view trim_ascii_whitespace(std::string_view text);

// The trimmed text, or nothing when only white space was there.
std::optional<std::string> trim_to_option(std::string_view text);

}  // namespace qv::base
