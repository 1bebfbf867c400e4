/*
 * Checks the Unicode white-space helpers and the ASCII-only text helpers against fixed byte
 * strings. Tables of code points settle what counts as a blank; trim, remove, collapse and split
 * then run on shared inputs, so their treatment of one string can be compared. Bytes that do not
 * decode as UTF-8 go through the same four functions and must come out unchanged. The tests share
 * no state and can run in any order.
 */
#include "base/unicode_text.h"

#include <gtest/gtest.h>

#include "base/ascii_text.h"

namespace qv::base {
namespace {

TEST(UnicodeSpace, ExactlyTheWhiteSpaceProperty) {
    const char32_t spaces[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A,
                               0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (const char32_t c : spaces) EXPECT_TRUE(is_unicode_space(c)) << std::hex << static_cast<unsigned>(c);
    // Neighbours and look-alikes that are not White_Space.
    const char32_t others[] = {0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x180E, 0x200B, 0x200C, 0x2060, 0xFEFF, 0xFFFD};
    for (const char32_t c : others) EXPECT_FALSE(is_unicode_space(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(UnicodeSpace, TrimRemoveCollapseAndSplit) {
    // U+00A0, U+0085 and U+3000 as UTF-8. The U+00B5 in the text below starts with the same byte
    // C2 as the first two, so matching single bytes instead of whole sequences would damage it.
    const std::string nbsp = "\xC2\xA0", nel = "\xC2\x85", ideographic = "\xE3\x80\x80";
    const std::string text = nbsp + " a" + ideographic + ideographic + "b\t" + nel + "\xC2\xB5" + nel;
    EXPECT_EQ(trim_unicode_space(text), "a" + ideographic + ideographic + "b\t" + nel + "\xC2\xB5");
    EXPECT_EQ(remove_unicode_space(text), "ab\xC2\xB5");
    // The tab and NEL form one mixed run and become a single ASCII space; the blanks at both ends
    // vanish instead of collapsing.
    EXPECT_EQ(collapse_unicode_space(text), "a b \xC2\xB5");
    EXPECT_EQ(split_unicode_space(text), (std::vector<std::string_view>{"a", "b", "\xC2\xB5"}));
    EXPECT_EQ(trim_unicode_space(" \t\r\n"), "");
    EXPECT_TRUE(split_unicode_space(nbsp + nel).empty());
}

// Bytes that are not valid UTF-8 are text, never white space: a Latin-1 NEL or NBSP byte,
// an overlong blank, a truncated sequence.
TEST(UnicodeSpace, InvalidBytesAreNeverWhiteSpace) {
    const struct {
        std::string bytes;
    } cases[] = {{"\x85"}, {"\xA0"}, {"\xC0\xA0"}, {"\xE0\x80\xA0"}, {"\xE3\x80"}, {"\xC2"}};
    for (const auto& c : cases) {
        const std::string padded = " " + c.bytes + " ";
        EXPECT_EQ(trim_unicode_space(padded), c.bytes);
        EXPECT_EQ(remove_unicode_space(padded), c.bytes);
        EXPECT_EQ(collapse_unicode_space(padded), c.bytes);
        EXPECT_EQ(split_unicode_space("x" + padded + "y"), (std::vector<std::string_view>{"x", c.bytes, "y"}));
    }
    // ED A0 80 would spell U+D800. A length of 1 makes the caller resume at the next byte, not
    // after the whole sequence.
    EXPECT_EQ(decode_utf8_at("\xED\xA0\x80", 0), (std::pair<char32_t, std::size_t>{0xFFFD, 1}));  // a surrogate
    EXPECT_EQ(decode_utf8_at("\xF0\x9F\x98\x80", 0), (std::pair<char32_t, std::size_t>{0x1F600, 4}));
}

TEST(AsciiText, OnlyAsciiLettersChangeCase) {
    EXPECT_EQ(ascii_upper("abz\xC3\xA9"), "ABZ\xC3\xA9");
    EXPECT_EQ(ascii_lower("ABZ\xC3\x89"), "abz\xC3\x89");
    EXPECT_TRUE(equals_ascii_nocase("VcD", "vcd"));
    EXPECT_FALSE(equals_ascii_nocase("vcd", "vcdx"));
    EXPECT_FALSE(equals_ascii_nocase("\xC3\xA9", "\xC3\x89"));  // é and É differ
    EXPECT_EQ(parse_ascii_u32("4294967295"), 4294967295u);
    // One past the largest 32-bit value must give no result rather than wrap to 0.
    EXPECT_EQ(parse_ascii_u32("4294967296"), std::nullopt);
    EXPECT_EQ(parse_ascii_u32("+1"), std::nullopt);
    EXPECT_EQ(without_char("a\"b\"", '"'), "ab");
}

}  // namespace
}  // namespace qv::base
