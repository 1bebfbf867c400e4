/*
 * Checks how waveform values become text, and two small decisions beside it: the direction a pin
 * counts as when sampled and the change of row height. Most tests walk a table of inputs and
 * expected results, so a new edge case is one more row. The cases share no state, except that the
 * date test changes the time zone of the whole process and has to put it back before it ends.
 */
#include "waveform/text_format.h"

#include "i18n/translate.h"
#include "waveform/view_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace qv::waveform {
namespace {

// The rows sit on both sides of the first comma, 999 and 1,000, and end with the largest 64-bit
// value, whose leading group has only two digits.
TEST(TextFormat, GroupedIntegers) {
    struct Case {
        std::uint64_t value;
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"},
                 {18446744073709551615u, "18,446,744,073,709,551,615"}};
    for (const auto& c : cases) EXPECT_EQ(format_grouped_integer(c.value), c.text);
}

// Levels run from the most significant bit down and are cut into groups of four from the right, so
// a short group is the first one. 1,0,1,0 and 0,1,0,1 give A and 5. Level 2 turns its whole digit
// into Z and level 3 into X; the number before 'h counts levels, not digits.
TEST(TextFormat, BusValueText) {
    struct Case {
        std::vector<std::uint8_t> levels;
        const char* text;
    } cases[] = {
        {{}, "0'h0"},
        {{1, 0, 1, 0, 0, 1, 0, 1}, "8'hA5"},
        {{1, 1, 1, 1, 1}, "5'h1F"},
        {{0, 3, 0, 0, 1, 1, 1, 1}, "8'hXF"},
        {{2, 0, 0, 0}, "4'hZ"},
        {{1}, "1'h1"},  // three padding zeros in front
        {{1, 2, 3, 0}, "4'hX"},  // X wins over Z in one group
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "13'h1001"},  // the first character covers one real bit
    };
    for (const auto& c : cases) EXPECT_EQ(hex_nibble_text(c.levels), c.text);
}

// The counts n agree with seven width units per character, rounded down: 45 gives 6 and 70 gives
// 10. With an ellipsis, the head takes (n - 1) / 2 characters and the tail the rest, so 10 splits
// into 4 + 1 + 5 and 9 into 4 + 1 + 4. Characters are counted, not bytes. A negative or NaN width
// gives an empty text.
TEST(TextFormat, FitTextToWidth) {
    const std::string longer = "abcdefghijklmnopqrstuvwxyz";
    struct Case {
        std::string text;
        float width;
        std::string fitted;
    } cases[] = {
        {longer, 27.0f, ""},  // n = 3
        {longer, 45.0f, "abcdef"},  // n = 6: the head, no ellipsis
        {longer, 70.0f, "abcd…vwxyz"},  // n = 10
        {longer, 63.0f, "abcd…wxyz"},  // n = 9
        {"short", 70.0f, "short"},
        {"ÄÖÜäöüßéèê", 70.0f, "ÄÖÜäöüßéèê"},  // ten characters of two bytes fit ten
        {"ÄÖÜäöüßéèêx", 70.0f, "ÄÖÜä…ßéèêx"},
        {longer, -5.0f, ""},
        {longer, std::nanf(""), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_text_to_width(c.text, c.width), c.fitted) << c.text << " " << c.width;
}

// Value, span and step are in microseconds. The span alone picks the unit, which is why 0 over
// 2,000,000 reads in seconds; zero itself is written without decimals. A step of 0 or NaN must not
// upset the choice of decimals.
TEST(TextFormat, TimeLabelsPickUnitBySpanAndDecimalsByStep) {
    struct Case {
        double value, span, step;
        const char* text;
    } cases[] = {
        {12'345, 100'000, 10'000, "12.345 ms"},
        {250, 500, 50, "250 µs"},
        {12.5, 500, 0.5, "12.50 µs"},
        {0, 2'000'000, 200'000, "0 s"},
        {1'500'000, 2'000'000, 200'000, "1.500 s"},
        {1'500'000, 2'000'000, 0.001, "1.500000 s"},  // at most six decimals
        {7, 100, 0, "7 µs"},
        {7, 100, std::nan(""), "7 µs"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_time_label(c.value, c.span, c.step), c.text) << c.value;
}

// Unlike the axis labels, the unit here follows the value itself: 999 stays in microseconds
// without decimals, 1,000 becomes 1.000 ms.
TEST(TextFormat, ToolbarTimes) {
    struct Case {
        double t;
        const char* text;
    } cases[] = {{100'000, "100.000 ms"}, {500, "500 µs"}, {2'500'000, "2.500 s"}, {999, "999 µs"},
                 {1'000, "1.000 ms"}, {0, "0 µs"}};
    for (const auto& c : cases) EXPECT_EQ(format_toolbar_time(c.t), c.text);
}

TEST(TextFormat, LocalDateTime) {
    const char* saved = std::getenv("TZ");
    // Copied before the first setenv, because changing the environment may invalidate the pointer
    // that getenv returned.
    const std::string previous = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library read TZ again; without it a local time conversion may keep using the
    // former zone.
    tzset();
    EXPECT_EQ(format_local_date_time(1'741'944'413'589), "2025-03-14 09:26:53.589");
    EXPECT_EQ(format_local_date_time(0), "1970-01-01 00:00:00.000");
    // The largest 64-bit count of milliseconds has no usable date and must give the fallback text.
    EXPECT_EQ(format_local_date_time(18446744073709551615u), "unknown system time");
    setenv("TZ", "Asia/Taipei", 1);
    tzset();
    // The same instant eight hours ahead: 09:26 becomes 17:26, while the milliseconds stay 589.
    EXPECT_EQ(format_local_date_time(1'741'944'413'589), "2025-03-14 17:26:53.589");
    // A variable that was unset is removed again rather than set to an empty text, so later tests
    // see the environment as it was.
    if (saved) setenv("TZ", previous.c_str(), 1); else unsetenv("TZ");
    tzset();
}

// The cell function decides when it is one of the recognised texts; otherwise the pin's own
// direction is returned unchanged. Each of the first two rows gives the pin the opposite
// direction, so the result can only come from the function.
TEST(TextFormat, SampledDirection) {
    using model::PinDirection;
    struct Case {
        std::optional<std::string> function;
        PinDirection direction, sampled;
    } cases[] = {
        {"observe_only", PinDirection::Output, PinDirection::Input},
        {"output3", PinDirection::Input, PinDirection::Output},
        {"bidir", PinDirection::Clock, PinDirection::Clock},
        {"Input", PinDirection::Bidir, PinDirection::Bidir},  // case-sensitive
        {std::nullopt, PinDirection::Z, PinDirection::Z},
    };
    for (const auto& c : cases) {
        model::Pin pin;
        pin.bsr_function = c.function;
        pin.direction = c.direction;
        EXPECT_EQ(sampled_direction(pin), c.sampled) << c.function.value_or("none");
    }
}

TEST(ViewMenu, TextsHaveTheirChineseTwins) {
    struct Case {
        std::string_view english, chinese;
    } cases[] = {
        {kRowHeightCaption, "列高"},
        {kRowHeightChoices[0].label, "緊湊列（22 px），適合大量腳位"},
        {kRowHeightChoices[1].label, "一般列（32 px）"},
        {kRowHeightChoices[2].label, "加高列（46 px），含腳位與埠細節"},
        {kInputTracesLabel, "輸入波形（藍）"},
        {kOutputTracesLabel, "輸出波形（紅）"},
        {kLegendCaption, "圖例"},
        {kLegendLines[0].label, "輸入／時脈"},
        {kLegendLines[1].label, "輸出"},
        {kLegendLines[2].label, "雙向（藍入＋紅出）"},
        {kLegendLines[3].label, "高阻抗 Z（紅色虛線）"},
        {kLegendNote, "無資料／X：空白"},
    };
    // The lookup gets nothing but the English text, so rewording a constant without its
    // translation entry fails here.
    for (const auto& c : cases) EXPECT_EQ(i18n::translate(true, c.english), c.chinese) << c.english;
}

// The return value tells whether the choice changed anything. A new view starts at Normal, so
// choosing Normal reports false and choosing Tall reports true.
TEST(ViewMenu, ChoosingTheSelectedRowHeightChangesNothing) {
    capture::WaveformViewState view;
    EXPECT_FALSE(choose_row_height(view, capture::RowHeight::Normal));
    EXPECT_TRUE(choose_row_height(view, capture::RowHeight::Tall));
    EXPECT_EQ(capture::row_height_points(view.row_height), 46.0f);
    EXPECT_EQ(capture::row_height_letter(view.row_height), 'L');
}

}  // namespace
}  // namespace qv::waveform
