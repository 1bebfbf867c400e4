// The toolbar's decisions: which items each level shows, the level that fits a width, the
// Time/div field, the cursor buttons, the trigger's Arm button and status, and their texts.
#include "waveform/toolbar_level.h"
#include "waveform/toolbar_model.h"
#include "waveform/trigger_controls.h"

#include "capture/waveform_history.h"
#include "i18n/translate.h"

#include "support/utc_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qv::waveform {
namespace {

using L = ToolbarLevel;
using I = ToolbarItem;

// An item that one level hides stays hidden at the higher levels. The overflow button is the
// reverse: it is missing only at level 0, where nothing listed here has been dropped.
TEST(ToolbarLevels, EachLevelShowsItsItems) {
    struct Case {
        ToolbarItem item;
        bool at[4];  // levels 0..3
    } cases[] = {
        {I::TimeDivCaption, {true, true, false, false}},
        {I::TriggerCaption, {true, true, false, false}},
        {I::CursorsCaption, {true, true, false, false}},
        {I::ZoomOut, {true, true, true, true}},
        {I::TimeDivField, {true, true, true, true}},
        {I::UnitSelector, {true, true, true, true}},
        {I::ZoomIn, {true, true, true, true}},
        {I::Fit, {true, true, true, true}},
        {I::Follow, {true, true, true, false}},
        {I::TriggerSignal, {true, true, true, false}},
        {I::TriggerEdge, {true, true, true, false}},
        {I::ArmButton, {true, true, true, false}},
        {I::TriggerStatus, {true, true, true, false}},
        {I::CursorA, {true, true, true, true}},
        {I::CursorC, {true, true, true, true}},
        {I::ClearCursors, {true, true, true, true}},
        {I::ViewMenu, {true, false, false, false}},
        {I::ScansCaption, {true, false, false, false}},
        {I::ScansCount, {true, false, false, false}},
        {I::Help, {true, false, false, false}},
        {I::Overflow, {false, true, true, true}},
    };
    // The cast relies on the enumerators being numbered 0 to 3 in the order of the table's
    // columns.
    for (const auto& c : cases)
        for (int level = 0; level < 4; ++level)
            EXPECT_EQ(toolbar_item_shown(c.item, static_cast<L>(level)), c.at[level])
                << "item " << static_cast<int>(c.item) << " at level " << level;
    // The rules are listed in row order, one per item.
    for (std::size_t i = 0; i < kToolbarItemRules.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(kToolbarItemRules[i].item), i);
}

// With equal widths of 10 and a gap of 5, each total shows how many items were counted: n items
// give 10n + 5(n - 1). A wrong rule for one item shifts the total by 15.
TEST(ToolbarLevels, RowWidthSumsTheShownItemsWithTheGap) {
    ToolbarItemWidths widths{};
    widths.fill(10.0f);
    // Level 0: every item but the overflow button: 25 items and 24 gaps.
    EXPECT_FLOAT_EQ(toolbar_row_width(widths, L::Full), 25 * 10.0f + 24 * 5.0f);
    // Level 1: no View, separator, Scans caption, count, help (5), with the overflow: 21 items.
    EXPECT_FLOAT_EQ(toolbar_row_width(widths, L::NoSideMenus), 21 * 10.0f + 20 * 5.0f);
    // Level 2: also no captions: 18 items. Level 3: also no Follow and no trigger group: 12.
    EXPECT_FLOAT_EQ(toolbar_row_width(widths, L::NoCaptions), 18 * 10.0f + 17 * 5.0f);
    EXPECT_FLOAT_EQ(toolbar_row_width(widths, L::Overflowing), 12 * 10.0f + 11 * 5.0f);

    // Items that draw nothing (an idle status, Clear without a cursor) take no gap either.
    widths[static_cast<std::size_t>(I::TriggerStatus)] = 0.0f;
    widths[static_cast<std::size_t>(I::ClearCursors)] = 0.0f;
    // Two of the 18 items of level 2 now have no width, which leaves 16 items and 15 gaps: 235 in
    // place of 265.
    EXPECT_FLOAT_EQ(toolbar_row_width(widths, L::NoCaptions), 16 * 10.0f + 15 * 5.0f);
    // With nothing to draw the result is 0; the gap count must not drop to -1.
    EXPECT_FLOAT_EQ(toolbar_row_width(ToolbarItemWidths{}, L::Full), 0.0f);
}

TEST(ToolbarLevels, TheFirstLevelThatFitsIsChosenElseLevelThree) {
    struct Case {
        float available;
        ToolbarLevel level;
    } cases[] = {
        {2000.0f, L::Full},       {900.0f, L::Full},        {899.9f, L::NoSideMenus}, {700.0f, L::NoSideMenus},
        {650.0f, L::NoCaptions},  {600.0f, L::NoCaptions},  {599.0f, L::Overflowing}, {0.0f, L::Overflowing},
        {-5.0f, L::Overflowing},  {std::nanf(""), L::Overflowing},
    };
    for (const auto& c : cases) EXPECT_EQ(choose_toolbar_level({900.0f, 700.0f, 600.0f}, c.available), c.level) << c.available;
    // A level that is not narrower than the one before it is still taken in order.
    EXPECT_EQ(choose_toolbar_level({900.0f, 950.0f, 600.0f}, 880.0f), L::NoCaptions);

    // From item widths: the choice follows the row widths of levels 0 to 2.
    ToolbarItemWidths widths{};
    // The rows are then 370, 310 and 265 wide for levels 0 to 2, so the checks below sit on the
    // limits of 370 and 265 and one unit under them.
    widths.fill(10.0f);
    EXPECT_EQ(fitting_toolbar_level(widths, 370.0f), L::Full);
    EXPECT_EQ(fitting_toolbar_level(widths, 369.0f), L::NoSideMenus);
    EXPECT_EQ(fitting_toolbar_level(widths, 265.0f), L::NoCaptions);
    EXPECT_EQ(fitting_toolbar_level(widths, 264.0f), L::Overflowing);
}

// A view without a recording end; the end is passed with each call, and the fields refer to this
// view, so the window must outlive them.
struct Window {
    capture::WaveformViewState view;
    TimeScaleFields fields(std::optional<std::uint64_t> end) { return {view, end}; }
};

// The centre is the start plus half of the ten divisions: 1,000,000 + 50,000. At 12,000 µs per
// division the window is 120,000 wide, so the start moves to 1,050,000 - 60,000 = 990,000. Values
// out of range are clamped to 100 or 60,000,000, while zero, negative and non-finite ones are
// refused and leave the view as it was.
TEST(TimeDivField, TypedValuesKeepTheCentreAndTheUnit) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double typed_us;
        // The expected return value: false both for a refused value and for one equal to the
        // current scale.
        bool changed;
        double micros_per_div;
        // The nearest ladder step. The typed value itself is not snapped: 12,000 is kept and only
        // the index says 6.
        std::size_t scale_index;
        double view_start;
        bool follow;
    } cases[] = {
        // From 10,000 µs/div at start 1,000,000 over a long recording: the centre 1,050,000 stays.
        {"halved", 5'000, true, 5'000, 5, 1'025'000, false},
        {"off the ladder", 12'000, true, 12'000, 6, 990'000, false},
        {"below the range", 10, true, 100, 0, 1'049'500, false},
        {"above the range", 1e12, true, 60'000'000, 18, 0, true},  // the window now holds it all
        {"same value", 10'000, false, 10'000, 6, 1'000'000, false},
        {"zero", 0, false, 10'000, 6, 1'000'000, false},
        {"negative", -5, false, 10'000, 6, 1'000'000, false},
        {"not a number", kNan, false, 10'000, 6, 1'000'000, false},
        {"infinite", kInf, false, 10'000, 6, 1'000'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.view.view_start_us = 1'000'000;
        w.view.follow_tail = false;
        // None of the typed values would select seconds by its size, so an automatic choice of
        // unit would show up in the check below.
        w.view.time_scale_unit = capture::TimeScaleUnit::Seconds;
        // The recording is 100,000,000 µs long. Only the top scale, with its window of 600,000,000
        // µs, is wider than that, which forces the start to 0 and switches following on.
        EXPECT_EQ(set_time_per_division(w.fields(100'000'000), c.typed_us), c.changed);
        EXPECT_EQ(w.view.micros_per_div, c.micros_per_div);
        EXPECT_EQ(w.view.scale_index, c.scale_index);
        EXPECT_EQ(w.view.view_start_us, c.view_start);
        EXPECT_EQ(w.view.follow_tail, c.follow);
        EXPECT_EQ(w.view.time_scale_unit, capture::TimeScaleUnit::Seconds) << "typing never changes the unit";
    }

    // Without data the window is pinned at 0 and every change follows.
    Window empty;
    empty.view.follow_tail = false;
    // A change of scale is reported even without samples.
    EXPECT_TRUE(set_time_per_division(empty.fields(std::nullopt), 2'000));
    EXPECT_EQ(empty.view.view_start_us, 0.0);
    EXPECT_TRUE(empty.view.follow_tail);
}

// The limits of 100 and 60,000,000 µs are converted with the value, so the field accepts the same
// range in each unit: 0.1 to 60,000 in milliseconds, and at most 1 in minutes.
TEST(TimeDivField, ShowsTheValueAndRangeInTheChosenUnit) {
    const TimeDivField ms = time_div_field(10'000, capture::TimeScaleUnit::Milliseconds);
    EXPECT_DOUBLE_EQ(ms.value, 10.0);
    EXPECT_DOUBLE_EQ(ms.min, 0.1);
    EXPECT_DOUBLE_EQ(ms.max, 60'000.0);
    const TimeDivField min = time_div_field(30'000'000, capture::TimeScaleUnit::Minutes);
    EXPECT_DOUBLE_EQ(min.value, 0.5);
    EXPECT_DOUBLE_EQ(min.max, 1.0);
    // The tooltip names the width of the whole window, ten times the scale: 10,000 µs per division
    // gives 100.000 ms.
    EXPECT_EQ(time_div_tooltip(false, 10'000), "Time per division — window 100.000 ms\nRight-click to reset");
    EXPECT_EQ(time_div_tooltip(true, 100), "每格時間 — 視窗 1.000 ms\n按右鍵重設");
}

// At most one cursor is armed at a time, held as an optional index. Arming and placing are
// separate: arming a button sets no time, so any_cursor_set stays false after the clicks.
TEST(CursorButtons, ClickArmsOrDisarmsAndClearDropsEverything) {
    capture::WaveformViewState view;
    click_cursor_button(view, 1);
    EXPECT_EQ(view.armed_cursor, 1u);
    click_cursor_button(view, 2);
    EXPECT_EQ(view.armed_cursor, 2u) << "another cursor's button arms that one instead";
    click_cursor_button(view, 2);
    EXPECT_FALSE(view.armed_cursor) << "the armed cursor's button disarms it";

    EXPECT_FALSE(any_cursor_set(view));
    // The time slots hold more than the three cursors. A time in another slot must neither count
    // as a cursor nor be removed by Clear.
    view.time_slots[capture::kMarkerA + 3] = 5;  // not one of A, B, C
    EXPECT_FALSE(any_cursor_set(view));
    view.time_slots[capture::kMarkerC] = 7;
    EXPECT_TRUE(any_cursor_set(view));
    // Index 0 is a real cursor, so armed state has to be read from whether the optional holds a
    // value, not from the value.
    view.armed_cursor = 0;
    clear_cursors(view);
    EXPECT_FALSE(any_cursor_set(view));
    EXPECT_FALSE(view.armed_cursor);
    // Clearing empties the cursor slots only; the neighbouring slot keeps its 5.
    EXPECT_EQ(view.time_slots[capture::kMarkerA + 3], 5u);

    // With no cursor set, Clear still disarms.
    view.armed_cursor = 1;
    clear_cursors(view);
    EXPECT_FALSE(view.armed_cursor);
}

using test::UtcClock;

using CursorTooltip = UtcClock;

// The text is built in up to three parts: the key hint, the position if the cursor has one, and
// the wall clock if the segment holding that position knows its starting time. The fixture matters
// because the expected clock texts are UTC times.
TEST_F(CursorTooltip, KeyHintThenPositionThenWallClock) {
    const std::string hint_b =
        "Cursor B  ( 2 )\nSelect, then click in the plot — or click the time ruler directly.\n"
        "N / P: move to next / previous edge of the hovered signal.";
    // Each segment has a start and an end in microseconds and, optionally, the wall clock at its
    // start in milliseconds. The second one has no clock.
    const std::vector<model::CaptureSegment> segments = {{0, 2'000, 1'709'301'909'000}, {3'000, 9'000, std::nullopt}};
    EXPECT_EQ(cursor_tooltip(false, 1, std::nullopt, segments), hint_b);
    // 1,500 µs after the segment's start is 1.5 ms, and the wall clock drops the fraction:
    // 14:05:09.000 becomes 14:05:09.001.
    EXPECT_EQ(cursor_tooltip(false, 1, 1'500, segments),
              hint_b + "\n\nPosition 1.500 ms\nSystem time 14:05:09.001  (2024-03-01 14:05:09.001)");
    // Without segments there is no clock to refer to, so the text ends after the position.
    EXPECT_EQ(cursor_tooltip(false, 1, 999, {}), hint_b + "\n\nPosition 999 µs");
    EXPECT_EQ(cursor_tooltip(false, 1, 5'000, segments), hint_b + "\n\nPosition 5.000 ms") << "no wall clock in that segment";
    EXPECT_EQ(cursor_tooltip(false, 1, 1'000'000, {}), hint_b + "\n\nPosition 1.000 s");
    // One microsecond below a second still reads in milliseconds and is not rounded up to the next
    // unit.
    EXPECT_EQ(cursor_tooltip(false, 1, 999'999, {}), hint_b + "\n\nPosition 999.999 ms");
    // Index 0 is cursor A, but its key is 1: the hint counts keys from one.
    EXPECT_EQ(cursor_tooltip(true, 0, 1'500, segments),
              "游標 A  ( 1 )\n先選取，再點波形區 — 或直接點時間尺。\nN / P：移到滑鼠所指訊號的下一個／上一個邊緣。"
              "\n\n位置 1.500 ms\n系統時間 14:05:09.001  (2024-03-01 14:05:09.001)");
}

TEST(ToolbarTexts, LabelsInBothLanguages) {
    capture::WaveformViewState view;
    // The letters S, M and L stand for Compact, Normal and Tall, and they stay the same in both
    // languages.
    EXPECT_EQ(view_button_label(false, capture::RowHeight::Compact), "View  S");
    EXPECT_EQ(view_button_label(false, capture::RowHeight::Normal), "View  M");
    EXPECT_EQ(view_button_label(true, capture::RowHeight::Tall), "檢視  L");
    EXPECT_EQ(scans_entry_label(false, 0), "Scans  0");
    EXPECT_EQ(scans_entry_label(true, 12), "掃描  12");
    // Markers are numbered from 0, so 0, 1 and 2 are shown as A, B and C.
    EXPECT_EQ(marker_tooltip(false, 2), "Select marker C, then click or drag in the waveform");
    EXPECT_EQ(marker_tooltip(true, 0), "選擇標線 A，再到波形中點擊或拖曳");
    // The time follows the toolbar's rule for units: 1,250 µs reads 1.250 ms, while 100 stays in
    // whole microseconds.
    EXPECT_EQ(marker_time_text(0, 1'250), "A 1.250 ms");
    EXPECT_EQ(marker_time_text(2, 100), "C 100 µs");
    EXPECT_EQ(marker_time_text(1, 2'500'000), "B 2.500 s");

    struct Twin {
        std::string_view english, chinese;
    } twins[] = {
        {kTimeDivCaption, "時間/格"}, {kZoomOutTooltip, "縮小  ( - )"}, {kZoomInTooltip, "放大  ( + )"},
        {kResetScaleEntry, "重設為預設刻度"}, {kFitLabel, "全覽"}, {kFitTooltip, "顯示完整錄製範圍  ( F )"},
        {kFollowLabel, "跟隨"}, {kFollowTooltip, "持續顯示最新取樣  ( End )"}, {kCursorsCaption, "游標"},
        {kClearCursorsLabel, "清除"}, {kClearCursorsTooltip, "清除所有游標"},
        {kViewTooltip, "列高（S / M / L）、波形篩選與顏色圖例"}, {kScansCaption, "掃描"},
        {kScansTooltip, "每段擷取的掃描，含本機日期與開始時間"}, {kOverflowTooltip, "更多波形控制"},
        {kHelpEntry, "滑鼠與鍵盤"}, {kTriggerCaption, "觸發"}, {kTriggerFixedWhileScanning, "掃描中訊號與邊緣維持固定"},
        {kArmTooltip, "軟體觸發，以實際 boundary-scan 取樣率判斷"}, {"Arm", "待觸發"}, {"Cancel", "取消"},
        {"Armed", "等待觸發"}, {"Triggered", "已觸發"}, {"Rise", "上升"}, {"Fall", "下降"}, {"Any", "任一"},
        {"No visible signal", "沒有可見訊號"}, {kCompactZoomOutTooltip, "縮小"}, {kCompactZoomInTooltip, "放大"},
        {kCompactFitTooltip, "顯示完整錄製範圍"}, {kInputLabel, "輸入"}, {kOutputLabel, "輸出"}, {kMarkersCaption, "標線"},
        {kCompactHint, "Shift+滾輪：平移  Ctrl+滾輪：縮放  拖曳：範圍縮放"},
    };
    // Texts are found by their English wording, so the constants and the translation entries must
    // change together.
    for (const auto& t : twins) EXPECT_EQ(i18n::translate(true, t.english), t.chinese) << t.english;
    EXPECT_EQ(i18n::translate_fill(true, kSignalEntry, {{"name", "TCK"}}), "訊號  TCK");
    // The inserted value is already Chinese here: the caller translates the edge's name before
    // filling it in. A signal name such as TCK goes in as it is.
    EXPECT_EQ(i18n::translate_fill(true, kEdgeEntry, {{"edge", "任一"}}), "邊緣  任一");
    // Only the opening lines are compared, so the rest of the help text may change without
    // touching this test.
    EXPECT_TRUE(i18n::translate(true, kHelpText).starts_with("滑鼠\n  Ctrl+滾輪  以游標處為中心縮放\n"));
}

// Only Armed leads to Idle; both Idle and Triggered lead to Armed, so a trigger that has fired is
// armed again with a single click. The label names what the click will do, not the present state.
TEST(TriggerControls, ArmButtonTogglesAndForgetsTheReference) {
    using S = capture::TriggerState;
    struct Case {
        S from, to;
        const char* label_before;
    } cases[] = {{S::Idle, S::Armed, "Arm"}, {S::Armed, S::Idle, "Cancel"}, {S::Triggered, S::Armed, "Arm"}};
    for (const auto& c : cases) {
        capture::SoftwareTrigger trigger;
        trigger.signal = 3;
        trigger.edge = capture::TriggerEdge::Falling;
        trigger.state = c.from;
        // The level and the firing time are filled in first so that the test can see them being
        // dropped, on arming and on cancelling alike. The chosen signal and edge must survive
        // both.
        trigger.last_level = 1;
        trigger.fired_time_us = 42;
        EXPECT_EQ(arm_button_label(trigger.state), c.label_before);
        toggle_trigger_arm(trigger);
        EXPECT_EQ(trigger.state, c.to);
        EXPECT_FALSE(trigger.last_level);
        EXPECT_FALSE(trigger.fired_time_us);
        EXPECT_EQ(trigger.signal, 3u);
        EXPECT_EQ(trigger.edge, capture::TriggerEdge::Falling);
    }
    capture::SoftwareTrigger none;
    EXPECT_FALSE(arm_button_enabled(none)) << "arming needs a signal";
    // Signal 0 is a valid choice: the button depends on whether a signal is set, not on its number
    // being above zero.
    none.signal = 0;
    EXPECT_TRUE(arm_button_enabled(none));
}

// Idle shows no status even when an old firing time is present. A fired trigger shows its time, or
// the word Triggered when it has none. The last field is true for the two words, which have
// Chinese twins, and false for the time texts, which carry a number and a unit.
TEST(TriggerControls, StatusAndEdgeFaces) {
    using S = capture::TriggerState;
    struct Case {
        S state;
        std::optional<std::uint64_t> time;
        std::optional<TriggerStatusText> status;
    } cases[] = {
        {S::Idle, 5, std::nullopt},
        {S::Armed, std::nullopt, TriggerStatusText{"Armed", {251, 191, 36, 255}, true}},
        {S::Triggered, 999, TriggerStatusText{"@ 999 µs", {244, 114, 182, 255}, false}},
        {S::Triggered, 1'000, TriggerStatusText{"@ 1.000 ms", {244, 114, 182, 255}, false}},
        {S::Triggered, 1'000'000, TriggerStatusText{"@ 1.000 s", {244, 114, 182, 255}, false}},
        {S::Triggered, std::nullopt, TriggerStatusText{"Triggered", {244, 114, 182, 255}, true}},
    };
    for (const auto& c : cases) {
        capture::SoftwareTrigger trigger;
        trigger.state = c.state;
        trigger.fired_time_us = c.time;
        // The whole optional is compared, so text, colour and flag must match together, and an
        // empty status equals only an empty one.
        EXPECT_EQ(trigger_status_text(trigger), c.status);
    }
    // These short English words are also keys of the translation table checked above, so a new
    // wording needs a new entry there.
    EXPECT_EQ(trigger_edge_face(capture::TriggerEdge::Rising), "Rise");
    EXPECT_EQ(trigger_edge_face(capture::TriggerEdge::Falling), "Fall");
    EXPECT_EQ(trigger_edge_face(capture::TriggerEdge::Either), "Any");
}

}  // namespace
}  // namespace qv::waveform
