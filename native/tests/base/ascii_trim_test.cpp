/*
 * Checks that trimming strips the six ASCII space characters from both ends but keeps inner ones,
 * and that the optional form yields nothing when no text remains.
 */
#include "base/ascii_trim.h"

#include <gtest/gtest.h>

namespace qv::base {
namespace {

TEST(AsciiTrim, BothEndsAndOnlyAsciiSpace) {
    EXPECT_EQ(trim_ascii_whitespace(" \t\r\n\f\vFT12 A\v\f\n\r\t "), "FT12 A");
    EXPECT_EQ(trim_ascii_whitespace("\u00a0x\u00a0"), "\u00a0x\u00a0");  // no-break space is not ASCII
    EXPECT_EQ(trim_to_option("  FT12 \t"), std::optional<std::string>("FT12"));
    EXPECT_EQ(trim_to_option(" \n "), std::nullopt);
    EXPECT_EQ(trim_to_option(""), std::nullopt);
}

}  // namespace
}  // namespace qv::base
