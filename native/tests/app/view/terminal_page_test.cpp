// The Terminal tab's decisions: output colours and row sections, counters, port labels, empty
// states, the macro status line and the Latest button.
#include "app/view/terminal_page.h"

#include "support/env_guard.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace qv::app::view;
using qv::terminal::TerminalColor;
using qv::terminal::TerminalLine;
using qv::terminal::TerminalStyle;

namespace {

// Writes colour as hex and alpha in decimal, so a failed comparison can be read directly. The
// longest result, such as "#ffffff/255", is 11 characters and fits the buffer with its terminator.
std::string hex(TerminalRgba c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x/%d", c.r, c.g, c.b, c.a);
    return text;
}

}  // namespace

TEST(TerminalPage, SegmentColoursTable) {
    // Takes the colour first so that the flags can be left out; TerminalStyle itself has the
    // colour last. An empty colour means the terminal's default.
    auto style = [](TerminalColor color, bool bold = false, bool faint = false, bool echo = false) {
        return TerminalStyle{bold, faint, echo, color};
    };
    // Bold lifts index 1 to the colour of index 9, while 9 itself stays as it is. Indexes 16 to
    // 231 form a 6x6x6 cube: 196 is 16 + 5 * 36, full red. From 232 on they are greys at 8 + 10 *
    // n, so 255 gives 238, or ee. An echoed line keeps its own colour at full alpha, even when
    // faint, bold or coloured.
    const struct {
        TerminalStyle style;
        const char* colour;
    } cases[] = {
        {style({}), "#e3e3e3/255"},
        {style({}, true), "#f5f5f5/255"},
        {style(TerminalColor::indexed(1), true), "#fca5a5/255"},
        {style(TerminalColor::indexed(9)), "#fca5a5/255"},
        {style(TerminalColor::indexed(9), true), "#fca5a5/255"},
        {style(TerminalColor::indexed(16)), "#000000/255"},
        {style(TerminalColor::indexed(196)), "#ff0000/255"},
        {style(TerminalColor::indexed(231)), "#ffffff/255"},
        {style(TerminalColor::indexed(232)), "#080808/255"},
        {style(TerminalColor::indexed(255)), "#eeeeee/255"},
        {style(TerminalColor::rgb(1, 2, 3)), "#010203/255"},
        {style({}, false, true), "#888888/153"},
        {style({}, false, true, true), "#93c5fd/255"},
        {style(TerminalColor::indexed(4), true, false, true), "#93c5fd/255"},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(terminal_segment_colour(c.style)), c.colour);
}

TEST(TerminalPage, RowSections) {
    TerminalLine status{"Disconnected", {}, 0, true};
    const auto s = terminal_row_sections(status, std::string("14:03:27.123"));
    // Asserted, not expected, because the lines below index the sections and would read past the
    // end of a shorter result.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], (TerminalSection{"14:03:27.123", kTerminalTimeColour}));
    EXPECT_EQ(s[1], (TerminalSection{"  ", kTerminalTimeColour}));
    // A status line is set between em dashes, written here as UTF-8 bytes, in a colour of its own.
    EXPECT_EQ(s[2], (TerminalSection{"\xE2\x80\x94 Disconnected \xE2\x80\x94", kTerminalStatusColour}));

    // An empty line with no time still gives one section holding a space, never an empty list.
    EXPECT_EQ(terminal_row_sections(TerminalLine{}, std::nullopt), (std::vector<TerminalSection>{{" ", kTerminalTextColour}}));

    // A span holds the byte offset where its style starts, and the style runs to the next span or
    // the end of the text. Bytes 0 to 4 come before the first span and take the default colour, 5
    // to 7 take the second span, and 8 to 10 the bold one.
    TerminalLine coloured{"hello world", {{5, TerminalStyle{false, false, false, TerminalColor::indexed(1)}}, {5, TerminalStyle{}}, {8, TerminalStyle{true, false, false, {}}}}, 0, false};
    const auto rows = terminal_row_sections(coloured, std::nullopt);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (TerminalSection{"hello", kTerminalTextColour}));
    EXPECT_EQ(rows[1], (TerminalSection{" wo", kTerminalTextColour}));  // the second span at 5 replaced the first
    EXPECT_EQ(rows[2].text, "rld");
    EXPECT_EQ(hex(rows[2].colour), "#f5f5f5/255");
}

TEST(TerminalPage, TimeStampsInLocalTime) {
    {
        // The inner block ends the guard's life before the last tzset(), so the C library reads TZ
        // again only once the guard is gone.
        EnvGuard env;
        // POSIX zone names count west as positive, so the minus sign here means east.
        env.set("TZ", "Etc/GMT-1");  // one hour east of UTC
        tzset();
        EXPECT_EQ(terminal_time_stamp(0), "01:00:00.000");
        // 3 h, 5 min and 3,042 ms is 03:05:03.042 in UTC, and the zone adds one hour.
        EXPECT_EQ(terminal_time_stamp(3 * 3600 * 1000 + 5 * 60 * 1000 + 3042), "04:05:03.042");
        // A time too large to convert gives dashes in the same layout.
        EXPECT_EQ(terminal_time_stamp(~0ull), "--:--:--.---");
    }
    tzset();
}

TEST(TerminalPage, ByteCountsAndPortLabels) {
    EXPECT_EQ(terminal_byte_count(512), "512 B");
    EXPECT_EQ(terminal_byte_count(1023), "1023 B");
    EXPECT_EQ(terminal_byte_count(1024), "1.0 KB");
    EXPECT_EQ(terminal_byte_count(1536), "1.5 KB");
    EXPECT_EQ(terminal_byte_count(1048576), "1.0 MB");

    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {"abcd\\efgh\\ijkl\\mnop", "mnop"},
        {"abcdefghijklmnop/", "abcdefghijklmnop"},
        {"COM12", "COM12"},
        {"/dev/ttyUSB00001", "/dev/ttyUSB00001"},
        {"/dev/serial/by-id/usb-FTDI", "usb-FTDI"},
        {"//////////\\\\\\\\\\\\\\\\", "//////////\\\\\\\\\\\\\\\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(terminal_port_label(c.name), c.label) << c.name;
}

TEST(TerminalPage, EmptyStatesAndStatusLines) {
    // Being connected decides first, even with no ports found; the second argument only matters
    // when there is no connection.
    EXPECT_EQ(terminal_empty_state(true, false).which, TerminalEmptyCase::Connected);
    EXPECT_EQ(terminal_empty_state(false, true).title, "No serial connection");
    EXPECT_EQ(terminal_empty_state(false, false).title, "No serial ports found");

    // The text keeps its {step} and {count} placeholders and the values come back beside it. The
    // step is counted from 0 on input and from 1 on output, and a run that has not reported a step
    // yet shows 1.
    const auto running = macro_status_line("running", std::nullopt, 3, std::nullopt);
    EXPECT_EQ(running.text, "Running step {step} of {count}");
    EXPECT_EQ(running.step, "1");
    EXPECT_EQ(running.count, "3");
    EXPECT_EQ(macro_status_line("running", 1, 3, std::nullopt).step, "2");
    EXPECT_EQ(macro_status_line("failed", 0, 3, std::nullopt).error, "");
    EXPECT_EQ(macro_status_line("completed", 3, 3, std::nullopt).text, "Finished");
    EXPECT_EQ(macro_status_line("idle", std::nullopt, 0, std::nullopt).text, "");
}

TEST(TerminalPage, LatestButtonAndEditorHeight) {
    // The bottom is at 1000 - 400 = 600. At 590 the view is 10 up, less than the line height of
    // 15; at 580 it is 20 up, so the button shows.
    EXPECT_FALSE(terminal_latest_visible(1000, 400, 15, 590));  // less than a line up
    EXPECT_TRUE(terminal_latest_visible(1000, 400, 15, 580));
    // 500 loses 76 to give 424; 100 would leave 24 and is raised to the minimum of 96.
    EXPECT_EQ(macro_editor_height(500), 424.0f);
    EXPECT_EQ(macro_editor_height(100), 96.0f);
    EXPECT_EQ(macro_editor_width_after_drag(320, -40), 360.0f);  // dragging left widens
    // 320 - 200 would be 120, so the minimum of 240 applies; in the next case 500 + 200 is cut to
    // 560.
    EXPECT_EQ(macro_editor_width_after_drag(320, 200), 240.0f);
    EXPECT_EQ(macro_editor_width_after_drag(500, -200), 560.0f);
}

TEST(TerminalPage, HistoryRecall) {
    const std::deque<std::string> history{"a", "b", "c"};
    EXPECT_FALSE(recall_history({}, std::nullopt, true));
    // Moving down with no entry recalled has nowhere to go and gives no result; moving up from
    // there starts at the newest entry, index 2.
    EXPECT_FALSE(recall_history(history, std::nullopt, false));
    auto up = recall_history(history, std::nullopt, true);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->cursor, std::optional<std::size_t>(2));
    EXPECT_EQ(up->text, "c");
    EXPECT_EQ(recall_history(history, 0, true)->cursor, std::optional<std::size_t>(0));  // stays at the oldest
    EXPECT_EQ(recall_history(history, 1, false)->text, "c");
    // Stepping down past the newest entry gives a result with no cursor and empty text. That is
    // different from no result at all, so callers must check the result before its cursor.
    auto past = recall_history(history, 2, false);
    ASSERT_TRUE(past);
    EXPECT_FALSE(past->cursor);
    EXPECT_EQ(past->text, "");
}
