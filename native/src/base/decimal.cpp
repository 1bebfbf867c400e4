/*
 * Reads unsigned decimals digit by digit, stopping at the first problem. parse_digits does the
 * work; parse_decimal takes off one '+' before it, and the two `_value` functions drop the reason
 * for a failure.
 */
#include "base/decimal.h"

#include "base/integer_text.h"

namespace qv::base {

std::string_view decimal_error_text(DecimalError error) {
    switch (error) {
        case DecimalError::Empty: return kEmptyInteger;
        case DecimalError::NotADigit: return kInvalidDigit;
        case DecimalError::TooLarge: return kIntegerTooLarge;
    }
    return kInvalidDigit;
}

Result<std::uint64_t, DecimalError> parse_decimal(std::string_view text, std::uint64_t max) {
    if (text.empty()) return err(DecimalError::Empty);
    if (text.front() != '+') return parse_digits(text, max);
    text.remove_prefix(1);
    // Reported here because parse_digits would call the rest after a lone '+' Empty.
    if (text.empty()) return err(DecimalError::NotADigit);
    return parse_digits(text, max);
}

Result<std::uint64_t, DecimalError> parse_digits(std::string_view text, std::uint64_t max) {
    if (text.empty()) return err(DecimalError::Empty);
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return err(DecimalError::NotADigit);
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since the product could wrap. After 1844674407370955161 a 5
        // still fits in 64 bits, but a 6 does not.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return err(DecimalError::TooLarge);
        value = value * 10 + digit;
        // Checked at every digit: with a limit of 255, "300x" is TooLarge before the 'x' is seen.
        if (value > max) return err(DecimalError::TooLarge);
    }
    return value;
}

std::optional<std::uint64_t> decimal_value(std::string_view text, std::uint64_t max) {
    auto parsed = parse_decimal(text, max);
    if (!parsed) return std::nullopt;
    return *parsed;
}

std::optional<std::uint64_t> digits_value(std::string_view text, std::uint64_t max) {
    auto parsed = parse_digits(text, max);
    if (!parsed) return std::nullopt;
    return *parsed;
}

}  // namespace qv::base
