#pragma once
// UTF-8: checking bytes, repairing them, and writing code points.

#include <string>
#include <string_view>

namespace qv::base {

// True for a byte that continues a character (10xxxxxx): a text cut before one splits a character.
inline bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

// Appends the code point's UTF-8 bytes (one to four); a surrogate or a value past U+10FFFF,
// which UTF-8 cannot carry, is written as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace qv::base
