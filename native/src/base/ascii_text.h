#pragma once
// ASCII-only text helpers for format keywords (schema names, VCD and CSV tokens, file-name
// extensions, design-file keywords): letter case changes and compares touch A-Z and a-z only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::base {

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

inline char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
    }
    return true;
}

// The value of an ASCII hexadecimal digit (either letter case), or -1 for any other character.
inline int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);

// A decimal text of ASCII digits whose value fits 32 bits.
std::optional<std::uint32_t> parse_ascii_u32(std::string_view digits);

// Removes every occurrence of `c`.
std::string without_char(std::string_view text, char c);

}  // namespace qv::base
