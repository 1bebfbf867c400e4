/*
 * A small digit parser returns either an int or an enum error, and the tests read both sides back,
 * including with a fallback, a move-only value and a status holding an error string.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

enum class ParseError { Empty, NotANumber };

qv::base::Result<int, ParseError> parse_digit(const std::string& text) {
    if (text.empty()) return qv::base::err(ParseError::Empty);
    // The length is checked first, so "12" is refused although both characters are digits.
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return qv::base::err(ParseError::NotANumber);
    return text[0] - '0';
}

TEST(Result, CarriesValueOrError) {
    auto good = parse_digit("7");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 7);
    EXPECT_EQ(parse_digit("").error(), ParseError::Empty);
    EXPECT_EQ(parse_digit("x").error(), ParseError::NotANumber);
    EXPECT_EQ(parse_digit("x").value_or(-1), -1);
}

TEST(Result, MovesOnlyValues) {
    qv::base::Result<std::unique_ptr<int>, std::string> r(std::make_unique<int>(3));
    // A unique_ptr cannot be copied, so value() must be called on an rvalue to move it out.
    std::unique_ptr<int> taken = std::move(r).value();
    EXPECT_EQ(*taken, 3);
    qv::base::Status<std::string> failed = qv::base::err(std::string("disk full"));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "disk full");
}

}  // namespace
