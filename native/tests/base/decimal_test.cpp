// The decimal reader every unsigned field shares: '+' and digits only, refused past the limit,
// and the first problem from the left is the one named.
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace qv::base {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// One row of the readers' tables: the text, the limit, and the value or the error it must give.
struct DecimalCase {
    std::string_view text;
    std::uint64_t max;
    std::optional<std::uint64_t> value;
    DecimalError error = DecimalError::Empty;
};

TEST(ParseDecimal, ValuesAndRefusals) {
    const DecimalCase cases[] = {
        {"0", kMax, 0},
        {"000", kMax, 0},
        {"+7", kMax, 7},
        {"18446744073709551615", kMax, kMax},
        {"018446744073709551615", kMax, kMax},
        {"18446744073709551616", kMax, std::nullopt, DecimalError::TooLarge},
        {"99999999999999999999", kMax, std::nullopt, DecimalError::TooLarge},
        {"65535", 65535, 65535},
        {"65536", 65535, std::nullopt, DecimalError::TooLarge},
        {"4294967296", 4294967295u, std::nullopt, DecimalError::TooLarge},
        {"9", 5, std::nullopt, DecimalError::TooLarge},
        {"", kMax, std::nullopt, DecimalError::Empty},
        {"+", kMax, std::nullopt, DecimalError::NotADigit},
        {"++1", kMax, std::nullopt, DecimalError::NotADigit},
        {"-1", kMax, std::nullopt, DecimalError::NotADigit},
        {"-0", kMax, std::nullopt, DecimalError::NotADigit},
        {" 1", kMax, std::nullopt, DecimalError::NotADigit},
        {"1 ", kMax, std::nullopt, DecimalError::NotADigit},
        {"1_000", kMax, std::nullopt, DecimalError::NotADigit},
        {"0x10", kMax, std::nullopt, DecimalError::NotADigit},
        {"\xD9\xA3", kMax, std::nullopt, DecimalError::NotADigit},  // an Arabic-Indic digit
        // Left to right: an overflow before a bad character is the overflow, and the reverse.
        {"99999999999999999999x", kMax, std::nullopt, DecimalError::TooLarge},
        {"x99999999999999999999", kMax, std::nullopt, DecimalError::NotADigit},
    };
    for (const DecimalCase& c : cases) {
        const auto parsed = parse_decimal(c.text, c.max);
        EXPECT_EQ(decimal_value(c.text, c.max), c.value) << c.text;
        ASSERT_EQ(parsed.ok(), c.value.has_value()) << c.text;
        if (!parsed) EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

// Digits only: the same reader without the sign, so a '+' is a bad character like any other.
TEST(ParseDigits, RefusesTheSignTheDecimalReaderTakes) {
    const DecimalCase cases[] = {
        {"007", kMax, 7},
        {"18446744073709551615", kMax, kMax},
        {"4294967296", 4294967295u, std::nullopt, DecimalError::TooLarge},
        {"18446744073709551616", kMax, std::nullopt, DecimalError::TooLarge},
        {"", kMax, std::nullopt, DecimalError::Empty},
        {"+7", kMax, std::nullopt, DecimalError::NotADigit},
        {"7+", kMax, std::nullopt, DecimalError::NotADigit},
        {"-7", kMax, std::nullopt, DecimalError::NotADigit},
    };
    for (const DecimalCase& c : cases) {
        const auto parsed = parse_digits(c.text, c.max);
        EXPECT_EQ(digits_value(c.text, c.max), c.value) << c.text;
        ASSERT_EQ(parsed.ok(), c.value.has_value()) << c.text;
        if (!parsed) EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

TEST(ParseDecimal, OneSentencePerError) {
    EXPECT_EQ(decimal_error_text(DecimalError::Empty), "cannot parse integer from empty string");
    EXPECT_EQ(decimal_error_text(DecimalError::NotADigit), "invalid digit found in string");
    EXPECT_EQ(decimal_error_text(DecimalError::TooLarge), "number too large to fit in target type");
}

}  // namespace
}  // namespace qv::base
