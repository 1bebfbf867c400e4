// Word boundaries in the Unicode sense around RE2 matches: letters beyond ASCII are word
// characters, so a keyword glued to one is not a whole word.

#include "base/regex_dialect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qv::base {
namespace {

// Where the first whole-word match starts, or -1.
long whole_word_at(const RE2& pattern, const std::string& text, bool boundary_at_end) {
    re2::StringPiece match;
    if (!find_between_word_boundaries(pattern, text, 0, &match, 1, boundary_at_end)) return -1;
    return static_cast<long>(match.data() - text.data());
}

TEST(RegexWordBoundary, LettersBeyondAsciiAreWordCharacters) {
    const std::unique_ptr<RE2> keyword = compile_unicode_pattern("(?i)is");
    EXPECT_EQ(whole_word_at(*keyword, "is", true), 0);
    EXPECT_EQ(whole_word_at(*keyword, "\xC3\xA9is is", true), 5);    // "éis is": the first is glued to é
    EXPECT_EQ(whole_word_at(*keyword, "is\xC3\xA9 is.", true), 5);   // "isé is."
    EXPECT_EQ(whole_word_at(*keyword, "is\xC3\xA9", false), 0);      // no frame asked at the end
    EXPECT_EQ(whole_word_at(*keyword, "\xC2\xA0is\xE3\x80\x80", true), 2);  // no-break space and ideographic space
    EXPECT_EQ(whole_word_at(*keyword, "_is 9is", true), -1);
    EXPECT_EQ(whole_word_at(*keyword, "\xFFis\xFF", true), 1);  // bytes that are not UTF-8 are not word characters
}

}  // namespace
}  // namespace qv::base
