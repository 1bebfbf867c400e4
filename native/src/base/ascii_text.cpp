/*
 * Converts letter case, parses 32-bit decimals and strips characters without consulting the
 * locale; bytes outside the ASCII letters, such as those of UTF-8 sequences, pass through the case
 * changes untouched.
 */
#include "base/ascii_text.h"

#include "base/decimal.h"

#include <limits>

namespace qv::base {

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower_char(c);
    return out;
}

std::optional<std::uint32_t> parse_ascii_u32(std::string_view digits) {
    // Digits only: unlike the other decimal fields, a leading '+' is refused here.
    if (!digits.empty() && digits.front() == '+') return std::nullopt;
    // The limit of 4294967295 is passed along so that the cast below does not cut off high bits.
    const auto value = decimal_value(digits, std::numeric_limits<std::uint32_t>::max());
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::string without_char(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size());
    for (char x : text) {
        if (x != c) out += x;
    }
    return out;
}

}  // namespace qv::base
