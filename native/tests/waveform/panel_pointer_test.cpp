/*
 * Checks how pointer and wheel input over a waveform panel becomes hover, cursor, zoom and pan
 * state. The tests that change state build a fresh Record, hand its fields() to a function and
 * read the outcome back from r.view, so both must refer to the same view. Horizontal positions are
 * turned into time through one shared layout, kPanel. Range zoom is spread over three calls,
 * start, drag and finish, and the view holds the dragged range between them.
 */
#include "waveform/panel_pointer.h"

#include "capture/waveform_history.h"
#include "capture/waveform_view_state.h"

#include "support/zoomed_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::waveform {
namespace {

// A record with 100 ms recorded, 1 ms/div from 10 ms, and a panel whose plot runs from 210 to
// 1210 (label column 210, value column 40): one plot point is 10 µs.
using Record = test::ZoomedRecord;

const PanelLayout kPanel = panel_layout(0, 1250, 40, 210, false);

TEST(PanelLayout, LabelColumnPlotAndHeight) {
    EXPECT_EQ(kPanel.plot_left, 210.0f);
    EXPECT_EQ(kPanel.plot_right, 1210.0f);
    // With the labels in the drawer the requested width of 300 plays no part: the plot starts at
    // the left edge 50 plus 10.
    const PanelLayout drawer = panel_layout(50, 800, 108, 300, true);
    EXPECT_EQ(drawer.plot_left, 60.0f) << "labels in the drawer leave 10 points";
    const PanelLayout narrow = panel_layout(0, 400, 40, 300, false);
    EXPECT_EQ(narrow.label_column, 240.0f) << "narrower than label_width, leaving the plot 120";
    // Keeping 120 points for the plot would leave 200 − 40 − 120 = 40 for the labels, so the 110
    // minimum wins and the plot shrinks to 50. The same minimum lifts a requested width of 50 on
    // the next line.
    EXPECT_EQ(panel_layout(0, 200, 40, 300, false).label_column, 110.0f);
    EXPECT_EQ(panel_layout(0, 2000, 40, 50, false).label_column, 110.0f);

    EXPECT_EQ(panel_height(0, 32, 300), 292.0f) << "no rows: the offered height − 8";
    EXPECT_EQ(panel_height(20, 32, 300), 640.0f);
    // The right end, 100 − 108 = −8, falls left of the plot's start. A width of 1 keeps
    // position-to-time arithmetic away from zero and negative widths.
    EXPECT_EQ(panel_layout(0, 100, 108, 210, false).plot_width(), 1.0) << "a crossed plot still maps";
}

TEST(PanelHover, RowTimeAndPinUnderThePointer) {
    // Row numbers run through the bus rows first and then the pins. With 32-point rows, y 70 falls
    // in row 2, which is pin 3; x 710 is 500 points into the plot, so the time is 10,000 + 500 ×
    // 10 = 15,000 µs.
    const WaveformRows rows{{0}, {7, 3}};  // one Bus row, pins 7 and 3
    struct Case {
        std::optional<PointerPosition> pointer;
        std::optional<std::size_t> highlighted;
        bool recorded;
        std::optional<std::size_t> row, pin;
        std::optional<double> time;
    } cases[] = {
        {PointerPosition{710, 70}, {}, true, 2, 3, 15'000.0},
        {PointerPosition{100, 10}, {}, true, 0, {}, {}},                // label column, Bus row
        {PointerPosition{710, 200}, {}, true, {}, {}, 15'000.0},        // below the last row
        {PointerPosition{710, 40}, {}, false, 1, 7, {}},                // nothing recorded: no time
        {{}, 2, true, 2, 3, {}},                                        // the drawer's lane stands in
        {PointerPosition{710, 40}, 2, true, 1, 7, 15'000.0},            // the pointer wins
        {{}, 5, true, {}, {}, {}},                                      // a highlight past the rows
    };
    for (const auto& c : cases) {
        Record r;
        if (!c.recorded) r.end.reset();
        r.view.highlighted_row = c.highlighted;
        apply_panel_hover(r.fields(), kPanel, 0, 32, rows, c.pointer);
        EXPECT_EQ(r.view.hover_row, c.row);
        EXPECT_EQ(r.view.hover_pin, c.pin);
        EXPECT_EQ(r.view.hover_time_us, c.time);
    }
}

TEST(PanelCursor, ArmedCursorLandsOnWholeMicrosecondsInsideTheRecording) {
    // The first x lies 500.25 points into the plot, giving 10,000 + 5,002.5 µs before rounding.
    // The second gives 95,000 + 10,000 = 105,000 µs, which is cut back to the recording's end at
    // 100,000.
    struct Case {
        std::optional<std::uint64_t> end;
        double start, x;
        std::optional<std::uint64_t> stored;
    } cases[] = {
        {100'000, 10'000, 710.25, 15'003},   // 15,002.5 rounds away from zero
        {100'000, 95'000, 1210, 100'000},    // past the newest sample
        {std::nullopt, 0, 700, 0},           // nothing recorded: 0
        {100'000, 10'000, 1211, std::nullopt},  // off the plot
    };
    for (const auto& c : cases) {
        Record r;
        r.end = c.end;
        r.view.view_start_us = c.start;
        // Armed cursor 1 writes to the kMarkerB slot, and placing it does not disarm it.
        r.view.armed_cursor = 1;
        place_armed_cursor(r.fields(), kPanel, c.x);
        EXPECT_EQ(r.view.time_slots[capture::kMarkerB], c.stored) << c.x;
        EXPECT_EQ(r.view.armed_cursor, 1u) << "stays armed";
    }
    // Without an armed cursor the call reports false, even though x 500 lies on the plot and the
    // record has data.
    Record idle;
    EXPECT_FALSE(place_armed_cursor(idle.fields(), kPanel, 500));
}

TEST(PanelRangeZoom, DraggedRangeBecomesTheWindow) {
    // A window is ten divisions wide, so the new scale is the dragged span divided by ten. In the
    // first case 12,900 − 10,900 = 2,000 µs gives 200 µs per division, and the window centred on
    // 11,900 starts at 10,900.
    struct Case {
        std::optional<std::uint64_t> end;
        double from_x, to_x;
        double per_div, start;
        std::size_t index;
        capture::TimeScaleUnit unit;
    } cases[] = {
        // 1 ms/div at 10 ms: 300..500 is 10.9..12.9 ms → 200 µs/div centred on 11.9 ms.
        {100'000, 300, 500, 200, 10'900, 1, capture::TimeScaleUnit::Microseconds},
        // Nothing recorded: both ends clamp to 0, 1,000 µs span at 0.
        {std::nullopt, 300, 900, 100, 0, 0, capture::TimeScaleUnit::Microseconds},
        // Dragging back across 8 s of a 10 s window: 800,000 µs/div, not a ladder step.
        {8'000'000, 1210, 210, 800'000, 0, 12, capture::TimeScaleUnit::Milliseconds},
    };
    for (const auto& c : cases) {
        Record r;
        r.end = c.end;
        // Only the third case needs a wider window: 1 s per division from 0 makes the plot span 10
        // s. Its right end then maps to 10 s and is clamped to the 8 s recorded, while the left
        // end maps to 0.
        if (c.per_div == 800'000) {
            r.view.micros_per_div = 1'000'000;
            r.view.view_start_us = 0;
        }
        // Following is switched on first so that the check after start_range_zoom proves that
        // beginning a drag turns it off, before any zoom is applied.
        r.view.follow_tail = true;
        start_range_zoom(r.fields(), kPanel, c.from_x);
        EXPECT_FALSE(r.view.follow_tail);
        drag_range_zoom(r.fields(), kPanel, c.to_x);
        finish_range_zoom(r.fields());
        EXPECT_EQ(r.view.micros_per_div, c.per_div);
        EXPECT_EQ(r.view.view_start_us, c.start);
        EXPECT_EQ(r.view.scale_index, c.index);
        EXPECT_EQ(r.view.time_scale_unit, c.unit);
        EXPECT_FALSE(r.view.zoom_drag_start_us);
        EXPECT_FALSE(r.view.zoom_drag_end_us);
    }
}

TEST(PanelRangeZoom, ShortOrBrokenDragsOnlyClearTheRange) {
    // The threshold for this 10,000 µs window is 50 µs, so a 4-point drag of 40 µs leaves scale
    // and start alone. The stored range must still be cleared, or it would outlive the gesture.
    Record r;
    start_range_zoom(r.fields(), kPanel, 700);
    drag_range_zoom(r.fields(), kPanel, 704);  // 40 µs of a 10 ms window: under 0.5 %
    finish_range_zoom(r.fields());
    EXPECT_EQ(r.view.micros_per_div, 1'000.0);
    EXPECT_EQ(r.view.view_start_us, 10'000.0);
    EXPECT_FALSE(r.view.zoom_drag_start_us);

    // The range is written straight into the view to give finish_range_zoom a non-finite end,
    // which it must drop without touching the scale.
    r.view.zoom_drag_start_us = 0.0;
    r.view.zoom_drag_end_us = std::numeric_limits<double>::infinity();
    finish_range_zoom(r.fields());
    EXPECT_EQ(r.view.micros_per_div, 1'000.0);
    EXPECT_FALSE(r.view.zoom_drag_end_us);

    start_range_zoom(r.fields(), kPanel, 100);  // on the label column: no drag
    EXPECT_FALSE(r.view.zoom_drag_start_us);
}

TEST(PanelWheel, CtrlZoomCollectsShiftPansPlainScrolls) {
    // One Line notch counts as 16 points, so two collect 32 and stay below the 40-point step. The
    // call returns false while nothing but collecting happens; the third notch reaches 48 and
    // halves the scale.
    const WheelEvent notch{1.0f, WheelUnit::Line, true};
    Record r;
    const WheelEvent two[] = {notch, notch};
    EXPECT_FALSE(apply_panel_wheel(r.fields(), two, 0, false, 0.5));
    EXPECT_EQ(r.view.wheel_zoom_accumulator, 32.0f);
    EXPECT_EQ(r.view.micros_per_div, 1'000.0) << "32 points wait";
    const WheelEvent one[] = {notch};
    apply_panel_wheel(r.fields(), one, 0, false, 0.5);
    EXPECT_EQ(r.view.micros_per_div, 500.0) << "48 ≥ 40 zooms one step in";
    EXPECT_EQ(r.view.wheel_zoom_accumulator, 0.0f) << "the remaining 8 are dropped";

    // This event is worth 120 points, three times the step, yet collects nothing because its last
    // field, the Ctrl flag, is false.
    const WheelEvent plain[] = {{1.0f, WheelUnit::Page, false}};
    apply_panel_wheel(r.fields(), plain, 0, false, 0.5);
    EXPECT_EQ(r.view.wheel_zoom_accumulator, 0.0f) << "only Ctrl/Command events zoom";
    EXPECT_EQ(wheel_unit_points(WheelUnit::Page), 120.0f);

    // A leftover of 20 must not survive a plain scroll, or a later Ctrl notch would zoom sooner
    // than its own travel warrants. The false result leaves the scroll to the caller.
    r.view.wheel_zoom_accumulator = 20.0f;
    EXPECT_FALSE(apply_panel_wheel(r.fields(), {}, 3.0f, false, 0.5));
    EXPECT_EQ(r.view.wheel_zoom_accumulator, 0.0f) << "a plain wheel scrolls the rows and drops the zoom";
}

TEST(PanelWheel, ShiftPanFollowsOnlyAtTheEnd) {
    // The window is 10,000 µs, so one unit of delta moves 2,000 µs, with negative values going
    // later. The latest start is 100,000 − 10,000 = 90,000, and the earliest is 0, which stops the
    // last case from reaching −1,000.
    struct Case {
        double start, delta, moved;
        bool follow;
    } cases[] = {
        {88'000, -1, 90'000, true},   // later, up to the end: following on
        {50'000, -1, 52'000, false},  // a fifth of the window
        {90'000, 1, 88'000, false},   // earlier, short of the end: following off
        {1'000, 1, 0, false},
    };
    for (const auto& c : cases) {
        Record r;
        r.view.view_start_us = c.start;
        // Starting from the opposite value means the check fails if the pan leaves the flag
        // untouched.
        r.view.follow_tail = !c.follow;
        EXPECT_TRUE(apply_panel_wheel(r.fields(), {}, static_cast<float>(c.delta), true, 0.5));
        EXPECT_EQ(r.view.view_start_us, c.moved);
        EXPECT_EQ(r.view.follow_tail, c.follow);
    }
    Record still;
    EXPECT_FALSE(apply_panel_wheel(still.fields(), {}, 1e-8f, true, 0.5)) << "below epsilon: ignored";
}

TEST(PanelSplitter, StripAndWidthLimits) {
    // The strip reaches 3 points to either side of the plot's left edge at 210. Its vertical
    // extent, −50 to 600, is cut to the 0 to 400 range given last.
    const SplitterStrip s = splitter_strip(kPanel, -50, 600, 0, 400);
    EXPECT_EQ(s.left, 207.0f);
    EXPECT_EQ(s.right, 213.0f);
    EXPECT_EQ(s.top, 0.0f);
    EXPECT_EQ(s.bottom, 400.0f);
    EXPECT_EQ(dragged_label_width(210, -500), 110.0f);
    EXPECT_EQ(dragged_label_width(210, 500), 480.0f);
    EXPECT_EQ(dragged_label_width(210, 15), 225.0f);
    EXPECT_EQ(reset_label_width(), 210.0f);
}

TEST(PanelTooltip, ShownOnlyOverTheLabelColumnWhenNothingElseIsActive) {
    // The baseline shows the tooltip: row 2 is hovered and x 150 lies within the label column from
    // 0 to 210.
    TooltipConditions c{false, false, true, false, 2, 150.0};
    EXPECT_TRUE(shows_row_tooltip(c, 0, 210));
    // Works on a copy of the baseline, so a failing check points to the single condition changed
    // in it.
    auto with = [&](auto change) {
        TooltipConditions d = c;
        change(d);
        return shows_row_tooltip(d, 0, 210);
    };
    EXPECT_FALSE(with([](auto& d) { d.splitter_active = true; }));
    EXPECT_FALSE(with([](auto& d) { d.panel_dragged = true; }));
    EXPECT_FALSE(with([](auto& d) { d.labels_in_drawer = true; }));
    EXPECT_FALSE(with([](auto& d) { d.hover_row.reset(); }));
    EXPECT_FALSE(with([](auto& d) { d.pointer_x.reset(); }));
    EXPECT_FALSE(with([](auto& d) { d.pointer_x = 211.0; }));
}

}  // namespace
}  // namespace qv::waveform
