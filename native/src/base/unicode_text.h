#pragma once
// White space in the Unicode sense (the White_Space property), for the readers of design
// files and waveform text. Bytes that are not valid UTF-8 are never white space: each such
// byte counts as one character of its own, so a stray byte (say a Latin-1 0x85 or 0xA0) or an
// overlong form of a blank is kept as text.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::base {

bool is_unicode_space(char32_t code_point);

// The code point at text[i] and its length in bytes; a byte that does not start a valid
// UTF-8 sequence gives U+FFFD with length 1.
std::pair<char32_t, std::size_t> decode_utf8_at(std::string_view text, std::size_t i);

// Removes white space from both ends.
std::string_view trim_unicode_space(std::string_view text);

// True for a C0 control, DEL, or a C1 control (U+0080 to U+009F, written C2 80 to C2 9F).
bool has_control_character(std::string_view text);

// Removes every white-space character.
std::string remove_unicode_space(std::string_view text);

// Trims, then replaces every run of white space by one blank.
std::string collapse_unicode_space(std::string_view text);

// Splits at runs of white space; empty words are not produced.
std::vector<std::string_view> split_unicode_space(std::string_view text);

}  // namespace qv::base
