// The screen buffer: line semantics of CR, LF, BS and TAB, the escape parser and its colours,
// splitting, the ring and UTF-8 across blocks.
#include "terminal/terminal_screen.h"

#include <gtest/gtest.h>

using namespace qv::terminal;

namespace {

// Feeds everything as one block into a fresh screen. Tests about blocks that split a character or
// a sequence, or about times, call terminal_feed_bytes themselves.
TerminalScreen fed(std::string_view bytes, std::uint64_t now = 1) {
    TerminalScreen screen;
    terminal_feed_bytes(screen, bytes, now);
    return screen;
}

// Covers finished lines only; text without a line feed yet is in current_line.
std::vector<std::string> texts(const TerminalScreen& s) {
    std::vector<std::string> out;
    for (const auto& line : s.lines) out.push_back(line.text);
    return out;
}

}  // namespace

TEST(TerminalScreen, LineControlCharactersTable) {
    // A CR erases nothing by itself: it is remembered in cr_pending, and what follows decides. In
    // "abc\r\n" the LF ends the line with its text intact, in "abc\rxy\n" the "x" first clears
    // "abc". A TAB fills with spaces up to the next multiple of 8, so after three characters it
    // adds 5. The over-long sequence swallows 33 of its 40 digits before it is given up, and the
    // remaining 7 and the "m" appear as text.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> finished;
        std::string current;
        bool cr_pending;
    } cases[] = {
        {"CR LF ends a line", "abc\r\n", {"abc"}, "", false},
        {"CR restarts the line", "abc\rxy\n", {"xy"}, "", false},
        {"CR alone keeps the text", "abc\r", {}, "abc", true},
        {"two LFs", "\n\n", {"", ""}, "", false},
        {"BS removes one", "ab\bc", {}, "ac", false},
        {"BS after CR does nothing", "ab\r\b", {}, "ab", true},
        {"BS on empty", "\b", {}, "", false},
        {"BS removes a whole character", "a\xC3\xA9\b", {}, "a", false},
        {"TAB after three", "abc\t|", {}, "abc     |", false},
        {"TAB at start", "\t|", {}, "        |", false},
        {"TAB after CR clears", "abc\r\t|", {}, "        |", false},
        {"C0 and C1 dropped", "a\x01\x7F\xC2\x85" "b", {}, "ab", false},
        {"cursor and mode codes vanish", "a\x1B[2J\x1B[H\x1B[?25lb", {}, "ab", false},
        {"OSC with BEL", "a\x1B]0;title\x07" "b", {}, "ab", false},
        {"OSC with ESC backslash", "a\x1B]0;title\x1B\\b", {}, "ab", false},
        {"ESC then another char", "a\x1B" "cb", {}, "ab", false},
        {"erase line 2K", "abc\x1B[2K", {}, "", false},
        {"erase line K mid-line", "abc\x1B[K", {}, "abc", false},
        {"erase after CR", "abc\r\x1B[K", {}, "", true},
        {"over-long CSI abandoned", "\x1B[" + std::string(40, '1') + "m", {}, "1111111m", false},
        {"lone 0xFF", "a\xFF" "b", {}, "a\xEF\xBF\xBD" "b", false},
        {"one replacement per maximal subpart", "\xE2\x82" "A", {}, "\xEF\xBF\xBD" "A", false},
    };
    for (const auto& c : cases) {
        const auto s = fed(c.bytes);
        EXPECT_EQ(texts(s), c.finished) << c.name;
        EXPECT_EQ(s.current_line.text, c.current) << c.name;
        EXPECT_EQ(s.cr_pending, c.cr_pending) << c.name;
    }
}

TEST(TerminalScreen, SgrColoursTable) {
    const TerminalStyle plain;
    // Builds the expected style from a colour and the first two flags; the third flag stays false
    // in every row.
    auto with = [](TerminalColor color, bool bold = false, bool faint = false) {
        return TerminalStyle{bold, faint, false, color};
    };
    // Values above 255 are clamped, so 999 and 300 both become 255, and a missing one counts as 0.
    // 92 is a bright colour: 8 + 2 gives index 10. 22 takes off bold and faint together. After 48
    // the pieces 5 and 3 belong to the background and are skipped, so the 32 behind them still
    // sets the text colour. "-5" is ignored, while "+32" is read as 32.
    const struct {
        const char* bytes;
        TerminalStyle style;
    } cases[] = {
        {"\x1B[1;31mx", with(TerminalColor::indexed(1), true)},
        {"\x1B[38;5;208mx", with(TerminalColor::indexed(208))},
        {"\x1B[38;5;999mx", with(TerminalColor::indexed(255))},
        {"\x1B[38;2;300;1;2mx", with(TerminalColor::rgb(255, 1, 2))},
        {"\x1B[38;2;;1;2mx", with(TerminalColor::rgb(0, 1, 2))},
        {"\x1B[38;2;1;2mx", plain},  // too few values: the colour stays
        {"\x1B[92mx", with(TerminalColor::indexed(10))},
        {"\x1B[1;2mx", with({}, true, true)},
        {"\x1B[1;2;22mx", plain},
        {"\x1B[31;39mx", plain},
        {"\x1B[1;mx", plain},  // the empty piece resets
        {"\x1B[48;5;3;32mx", with(TerminalColor::indexed(2))},  // background skipped
        {"\x1B[38;7;33mx", with(TerminalColor::indexed(3))},     // 7 read as an ordinary code
        {"\x1B[31;-5;+32mx", with(TerminalColor::indexed(2))},
        {"\x1B[31m\x1B[mx", plain},
    };
    for (const auto& c : cases) {
        const auto s = fed(c.bytes);
        // The "+ 1" skips the leading ESC, so a failure message does not send a live escape
        // sequence to the terminal that shows it.
        ASSERT_EQ(s.current_line.text, "x") << c.bytes + 1;
        // Text in the default style from the start of a line gets no span at all, so an empty list
        // means plain.
        if (c.style == plain) {
            EXPECT_TRUE(s.current_line.spans.empty()) << c.bytes + 1;
        } else {
            ASSERT_EQ(s.current_line.spans.size(), 1u) << c.bytes + 1;
            EXPECT_EQ(s.current_line.spans[0], (StyleSpan{0, c.style})) << c.bytes + 1;
        }
    }
}

TEST(TerminalScreen, SpansStartOnlyWhereTheStyleChanges) {
    // "c" is at offset 2 and "f" at 5. Setting red again before "e" opens no span, while the reset
    // before "f" needs one, because a span holds until the next one starts. "ab" lies before the
    // first span and is therefore plain.
    const auto s = fed("ab\x1B[31mcd\x1B[31me\x1B[0mf");
    ASSERT_EQ(s.current_line.spans.size(), 2u);
    EXPECT_EQ(s.current_line.spans[0].start, 2u);
    EXPECT_EQ(s.current_line.spans[1].start, 5u);
    EXPECT_EQ(s.current_line.spans[1].style, TerminalStyle{});
}

TEST(TerminalScreen, LinesAreTimedAtTheirFirstCharacterOrTheirLineFeed) {
    TerminalScreen s;
    terminal_feed_bytes(s, "ab", 100);
    terminal_feed_bytes(s, "c\n", 200);
    terminal_feed_bytes(s, "\n", 300);
    ASSERT_EQ(s.lines.size(), 2u);
    // The line began at 100 and keeps that time, although its end arrived at 200. The empty line
    // has no first character and takes the time of its line feed.
    EXPECT_EQ(s.lines[0].time_ms, 100u);
    EXPECT_EQ(s.lines[1].time_ms, 300u);
}

TEST(TerminalScreen, LongLinesSplitAndTheRingDropsTheOldest) {
    // 5000 characters without a line feed are cut at 4096, which leaves 904 for the second line.
    const auto s = fed(std::string(5000, 'a') + "\n");
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].text.size(), 4096u);
    EXPECT_EQ(s.lines[1].text.size(), 904u);

    TerminalScreen ring;
    // The lines are numbered 0 to 20000, one more than the ring holds, so "0" is dropped and "1"
    // becomes the front.
    for (int i = 0; i < 20001; ++i) terminal_feed_bytes(ring, std::to_string(i) + "\n", 1);
    ASSERT_EQ(ring.lines.size(), 20000u);
    EXPECT_EQ(ring.lines.front().text, "1");
}

TEST(TerminalScreen, CharacterAndSequenceSplitAcrossBlocksContinue) {
    TerminalScreen s;
    // Two of the three bytes of the euro sign. They are held back without a replacement character,
    // since the next block may complete them.
    terminal_feed_bytes(s, "\xE2\x82", 1);
    EXPECT_EQ(s.current_line.text, "");
    terminal_feed_bytes(s, "\xAC", 1);
    EXPECT_EQ(s.current_line.text, "\xE2\x82\xAC");
    // The cut falls between the digits of 32. The "3" must survive until the "2" arrives, or "G"
    // would get another colour.
    terminal_feed_bytes(s, "\x1B[3", 1);
    terminal_feed_bytes(s, "2mG", 1);
    EXPECT_EQ(s.current_line.text, "\xE2\x82\xAC" "G");
    ASSERT_EQ(s.current_line.spans.size(), 1u);
    EXPECT_EQ(s.current_line.spans[0].style.color, TerminalColor::indexed(2));
}

TEST(TerminalScreen, StatusLinesCloseAPartialLineAndClearingKeepsTheParser) {
    TerminalScreen s;
    terminal_feed_bytes(s, "abc", 5);
    // The unfinished "abc" becomes a line of its own first, so the status text is not glued to
    // received text.
    terminal_push_line(s, "Disconnected", 9);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].text, "abc");
    EXPECT_FALSE(s.lines[0].is_status);
    EXPECT_EQ(s.lines[1].text, "Disconnected");
    EXPECT_TRUE(s.lines[1].is_status);
    EXPECT_EQ(s.lines[1].time_ms, 9u);

    // Leaves a partial line and an open escape sequence behind, so the clear meets both.
    terminal_feed_bytes(s, "x\x1B[3", 1);
    clear_terminal_scrollback(s);
    EXPECT_EQ(terminal_visible_line_count(s), 0u);
    // Completes the sequence begun before the clear. Had the clear reset the parser too, "1m"
    // would show up as text in front of "y".
    terminal_feed_bytes(s, "1my", 1);
    EXPECT_EQ(s.current_line.text, "y");
    EXPECT_EQ(terminal_all_text(s), "y");
}
