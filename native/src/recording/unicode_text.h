#pragma once
// UTF-8 checks and Unicode white space, for the line-oriented text importers.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

bool is_valid_utf8(std::string_view text);
// Removes Unicode white space (the White_Space property) from both ends.
std::string_view trim_unicode_whitespace(std::string_view text);
// Removes every Unicode white-space character.
std::string remove_unicode_whitespace(std::string_view text);
// Splits at runs of Unicode white space; empty words are not produced.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

}  // namespace qv
