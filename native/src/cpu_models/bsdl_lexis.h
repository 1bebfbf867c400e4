#pragma once
// The lexical rules the strict CPU BSDL reader shares: BSDL white space, the strict identifier,
// ASCII case folding and the bit-vector convention.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::cpu_models {

// Bit i of a register lies in byte i / 8 at position i % 8; high bits of the last byte are 0.
using CpuBitVector = std::vector<std::uint8_t>;

// Blank, tab, line feed, form feed and carriage return; a vertical tab is not white space here.
inline bool is_bsdl_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

inline bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The first position at or after `pos` that holds no BSDL white space.
std::size_t skip_bsdl_space(std::string_view text, std::size_t pos);

// 1 to 256 bytes of ASCII letters, digits and single underscores, starting with a letter and
// ending with a letter or digit.
bool is_strict_identifier(std::string_view text);

// Names compare with only a to z folded onto A to Z.
std::string fold_name(std::string_view name);

// A pattern of n characters as a bit vector of n bits: the rightmost character is bit 0, and a
// bit is set where `is_set` holds for its character.
template <typename Predicate>
CpuBitVector pattern_bits(std::string_view pattern, Predicate is_set) {
    CpuBitVector bits((pattern.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (is_set(pattern[pattern.size() - 1 - i])) bits[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    return bits;
}

}  // namespace qv::cpu_models
