#pragma once
// Making a text fit one status line.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::base {

// Words joined by single blanks (Unicode white space separates them), then clipped to `max_chars`
// characters plus "..." when longer.
std::string clip_to_one_line(std::string_view text, std::size_t max_chars = 96);

}  // namespace qv::base
