#include "base/one_line_text.h"

#include <gtest/gtest.h>

namespace qv::base {
namespace {

TEST(ClipToOneLine, JoinsWordsAndClipsByCharacters) {
    EXPECT_EQ(clip_to_one_line("  one\n\ttwo   three \r\n"), "one two three");
    EXPECT_EQ(clip_to_one_line(""), "");
    EXPECT_EQ(clip_to_one_line(std::string(100, 'x')), std::string(96, 'x') + "...");
    EXPECT_EQ(clip_to_one_line(std::string(96, 'x')), std::string(96, 'x'));
    // Non-ASCII space separates words; clipping counts characters, not bytes.
    EXPECT_EQ(clip_to_one_line("a\u3000b\u00a0c"), "a b c");
    std::string wide;
    for (int i = 0; i < 97; ++i) wide += "\u00e9";
    std::string expected;
    for (int i = 0; i < 96; ++i) expected += "\u00e9";
    EXPECT_EQ(clip_to_one_line(wide), expected + "...");
    // A blank that joins two words counts as a character of its own.
    EXPECT_EQ(clip_to_one_line(std::string(95, 'x') + "  yz"), std::string(95, 'x') + " ...");
}

}  // namespace
}  // namespace qv::base
