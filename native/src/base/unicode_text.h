#pragma once
// Unicode white space, for the line-oriented text importers (UTF-8 checks are the
// foundation's is_valid_utf8).

#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace qv::base {

// Removes Unicode white space (the White_Space property) from both ends.
std::string_view trim_unicode_whitespace(std::string_view text);
// Removes every Unicode white-space character.
std::string remove_unicode_whitespace(std::string_view text);
// Splits at runs of Unicode white space; empty words are not produced.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

}  // namespace qv::base