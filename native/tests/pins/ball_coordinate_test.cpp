/*
 * Checks how ball numbers such as AA12 split into row letters and a column, and how rows are
 * ordered. Parsing trims the ends, upper-cases the letters and gives nothing for text that is no
 * ball; ranking turns row letters into a number that sorts.
 */
#include "model/ball_coordinate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qv::model {
namespace {

TEST(BallCoordinate, ReadsRowLettersAndColumn) {
    struct Case {
        std::string number;
        std::string row;
        std::uint32_t column;
    };
    const Case cases[] = {{"A1", "A", 1},        {"AA12", "AA", 12},   {"ab12", "AB", 12},
                          {"A01", "A", 1},       {" B12 ", "B", 12},   {"\tN13\n", "N", 13},
                          {"A4294967295", "A", 4294967295u}};
    for (const auto& c : cases) {
        const auto ball = parse_ball_coordinate(c.number);
        ASSERT_TRUE(ball) << c.number;
        EXPECT_EQ(ball->row, c.row) << c.number;
        EXPECT_EQ(ball->column, c.column) << c.number;
    }
}

TEST(BallCoordinate, RefusesWhatIsNoBall) {
    // Columns run from 1 to 4294967295, the 32-bit maximum, so A0 and A4294967296 both fail. The
    // split literal keeps the hex escape from swallowing the digit 1.
    for (const char* number : {"", "   ", "A0", "A00", "B 12", "12", "AB", "A1B", "\xC3\x84" "1", "A+1", "A-1",
                               "A4294967296", "1A"}) {
        EXPECT_FALSE(parse_ball_coordinate(number)) << number;
    }
}

TEST(BallCoordinate, RowsRankLikePackageDrawings) {
    EXPECT_EQ(ball_row_rank("A"), 1u);
    EXPECT_EQ(ball_row_rank("Z"), 26u);
    // Letters count as digits from 1 to 26, so AA is 1 * 26 + 1 = 27.
    EXPECT_EQ(ball_row_rank("AA"), 27u);
    EXPECT_EQ(ball_row_rank("AB"), 28u);
    std::vector<std::string> rows = {"AB", "Z", "AA", "Y"};
    // Plain string order would put AA and AB before Y.
    std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return ball_row_rank(a) < ball_row_rank(b); });
    EXPECT_EQ(rows, (std::vector<std::string>{"Y", "Z", "AA", "AB"}));
    // Twenty letters overflow 64 bits: the rank stops at the top instead of wrapping.
    EXPECT_EQ(ball_row_rank(std::string(20, 'Z')), UINT64_MAX);
}

}  // namespace
}  // namespace qv::model
