/*
 * Turns decimal text into 128-bit or range-checked 64-bit integers, and numbers back into text.
 * Both parsers refuse empty text, strip at most one sign, then build the value digit by digit from
 * the left.
 */
#include "base/integer_text.h"

#include <algorithm>
#include <cstdio>

namespace qv::base {
namespace {

constexpr u128 kU128Max = ~u128{0};
// The overflow checks compare with constants: a 128-bit division per digit is a library call.
constexpr u128 kU128MaxTenth = kU128Max / 10;
constexpr unsigned kU128MaxLastDigit = static_cast<unsigned>(kU128Max % 10);

}  // namespace

Result<u128, std::string> parse_u128(std::string_view text) {
    if (text.empty()) return err(std::string(kEmptyInteger));
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return err(std::string(kInvalidDigit));
    u128 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return err(std::string(kInvalidDigit));
        const auto digit = static_cast<unsigned>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap unnoticed. The largest
        // value ends in 5, so once value equals the tenth, a next digit of 5 is taken and 6
        // refused.
        if (value > kU128MaxTenth || (value == kU128MaxTenth && digit > kU128MaxLastDigit))
            return err(std::string(kIntegerTooLarge));
        value = value * 10 + digit;
    }
    return value;
}

Result<std::int64_t, std::string> parse_signed(std::string_view text, std::int64_t min, std::int64_t max) {
    if (text.empty()) return err(std::string(kEmptyInteger));
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return err(std::string(kInvalidDigit));
    // The magnitude in 128 bits never overflows before the range check for 20 digits; longer
    // texts are cut short once past any 64-bit value.
    u128 magnitude = 0;
    bool beyond = false;
    for (const char c : text) {
        if (c < '0' || c > '9') return err(std::string(kInvalidDigit));
        // Past the limit the magnitude stays frozen but the loop runs on, so a bad character late
        // in an overlong number is still reported as an invalid digit, not as a range error.
        if (!beyond) magnitude = magnitude * 10 + static_cast<u128>(c - '0');
        if (magnitude > (u128{1} << 64)) beyond = true;
    }
    if (negative) {
        // Negating min directly would overflow for the lowest 64-bit value. With min = -128,
        // -(-127) + 1 gives the limit 128.
        if (beyond || magnitude > static_cast<u128>(-(min + 1)) + 1) return err(std::string(kIntegerTooSmall));
        return static_cast<std::int64_t>(-static_cast<__int128>(magnitude));
    }
    if (beyond || magnitude > static_cast<u128>(max)) return err(std::string(kIntegerTooLarge));
    return static_cast<std::int64_t>(magnitude);
}

bool multiply_u128(u128 a, u128 b, u128& out) { return !__builtin_mul_overflow(a, b, &out); }

u128 power_of_ten(int n) {
    u128 value = 1;
    // 10^38 still fits in 128 bits; 10^39 would wrap silently.
    for (int i = 0; i < n; ++i) value *= 10;
    return value;
}

std::string u128_text(u128 value) {
    if (value == 0) return "0";
    std::string digits;
    // Digits come out lowest first, so 120 gives "021" until reversed. Zero would yield no digits
    // here, hence the early return.
    while (value != 0) {
        digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string upper_hex8(std::uint32_t value) {
    // Eight digits and the terminating null.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

}  // namespace qv::base
