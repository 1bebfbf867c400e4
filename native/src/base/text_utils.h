#pragma once
// Text helpers shared by the readers of design files: white space in the Unicode sense
// (the readers' patterns use Unicode classes), letter-case changes on ASCII letters only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::base {

bool is_unicode_space(char32_t code_point);

// The code point at text[i] and its length in bytes; a byte that does not start a valid
// UTF-8 sequence counts as one character of its own (never white space).
std::pair<char32_t, std::size_t> decode_utf8_at(std::string_view text, std::size_t i);

std::string_view trim_unicode_space(std::string_view text);

// Removes every white-space character.
std::string remove_unicode_space(std::string_view text);

// Trims, then replaces every run of white space by one blank.
std::string collapse_unicode_space(std::string_view text);

std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);

// A decimal text of ASCII digits whose value fits 32 bits.
std::optional<std::uint32_t> parse_ascii_u32(std::string_view digits);

// Removes every occurrence of `c`.
std::string without_char(std::string_view text, char c);

}  // namespace qv::base