#include "waveform/area_layout.h"

#include "capture/change_word.h"
#include "capture/waveform_history.h"
#include "capture/waveform_view_state.h"

#include "support/zoomed_record.h"

#include <gtest/gtest.h>

namespace qv::waveform {
namespace {

// 100 ms recorded, 1 ms/div from 10 ms; the plot runs from 100 to 1100 (one point = 10 µs).
using Record = test::ZoomedRecord;

const PlotSpan kPlot{100, 1100};

TEST(AreaLayout, FixedSizes) {
    EXPECT_EQ(value_column_width(true), 108.0f);
    EXPECT_EQ(value_column_width(false), 40.0f);
    EXPECT_EQ(lane_area_max_height(500), 474.0f);
    EXPECT_EQ(lane_area_max_height(100), 120.0f);
}

TEST(RulerCursor, SlotChoice) {
    struct Case {
        std::optional<std::uint64_t> a, b, c;
        std::optional<std::size_t> armed;
        double x;
        std::size_t slot;
    } cases[] = {
        {12'000, 15'000, {}, 2, 595, 1},          // within 10 points of B: B moves, not the armed C
        {15'000, 15'000, {}, {}, 600, 0},         // equal distance: the earlier letter
        {15'000, 15'050, {}, {}, 604, 1},         // the nearer one
        {12'000, {}, {}, 2, 700, 2},              // nothing near: the armed cursor
        {12'000, {}, {}, {}, 700, 1},             // else the first unset
        {12'000, 13'000, 14'000, {}, 900, 0},     // all set, none near or armed: A
        {5'000, {}, {}, {}, 100, 1},              // A lies outside the window, so it is not near
    };
    for (const auto& c : cases) {
        Record r;
        r.cursor(0) = c.a;
        r.cursor(1) = c.b;
        r.cursor(2) = c.c;
        r.view.armed_cursor = c.armed;
        EXPECT_EQ(ruler_slot_at(r.fields(), kPlot, c.x), c.slot) << c.x;
    }
}

TEST(RulerCursor, PlacementNeedsRecordedData) {
    Record r;
    r.view.follow_tail = true;
    place_ruler_cursor(r.fields(), kPlot, 1, 600.4);
    EXPECT_EQ(r.cursor(1), 15'004u);
    EXPECT_FALSE(r.view.follow_tail);
    r.view.view_start_us = 95'000;
    place_ruler_cursor(r.fields(), kPlot, 2, 1'500);
    EXPECT_EQ(r.cursor(2), 100'000u) << "held to the newest sample";

    Record empty;
    empty.end.reset();
    place_ruler_cursor(empty.fields(), kPlot, 0, 600);
    EXPECT_FALSE(empty.cursor(0));
}

TEST(RulerPainting, TimeTextBoxAndTickLabels) {
    EXPECT_EQ(ruler_time_text(1'250'000), "1.250 s");
    EXPECT_EQ(ruler_time_text(12'500), "12.500 ms");
    EXPECT_EQ(ruler_time_text(12.5), "12.5 µs");
    EXPECT_EQ(ruler_time_text(500), "500 µs");
    // With the time one pixel spans, the decimals that resolve it (at most three).
    const struct {
        double t, resolution;
        const char* text;
    } scaled[] = {
        {83.10249307479224, 0.1, "83.1 µs"},   {83.10249307479224, 0.08, "83.10 µs"}, {83.6, 2.5, "84 µs"},
        {500, 0.1, "500.0 µs"},                {0.4, 1e-6, "0.400 µs"},               {12'500, 0.1, "12.500 ms"},
        {83.10249307479224, 0, "83.10249307479224 µs"},  // no scale: every digit
        // Above 1 ms, the digits one pixel resolves: at 1.4 µs a pixel the box follows the pointer
        // by the microsecond, as the ticks around it do.
        {9'261'593.4, 1.4, "9.261593 s"}, {9'261'593.4, 14, "9.26159 s"}, {9'261'593.4, 1'400, "9.262 s"},
        {12'345.6, 0.08, "12.346 ms"}, {12'345.6, 20, "12.346 ms"},
    };
    for (const auto& c : scaled) EXPECT_EQ(ruler_time_text(c.t, c.resolution), c.text) << c.t << " at " << c.resolution;

    EXPECT_EQ(time_box_left(600, 60, kPlot), 570.0);
    EXPECT_EQ(time_box_left(110, 60, kPlot), 100.0);
    EXPECT_EQ(time_box_left(1090, 60, kPlot), 1040.0);

    Record r;
    const auto ticks = major_ticks(r.fields(), kPlot);
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_EQ(ticks[0].x, 100.0);
    EXPECT_EQ(ticks[10].x, 1100.0);
    EXPECT_EQ(ticks[3].label, "13.000 ms");
    EXPECT_EQ(minor_tick_xs(kPlot).size(), 40u);
    EXPECT_EQ(minor_tick_xs(kPlot)[0], 120.0);

    // Labels 95 points wide crowd each other out; the last would pass the plot's right end.
    const std::vector<double> wide(11, 95.0);
    EXPECT_EQ(tick_labels_shown(ticks, wide, kPlot, std::nullopt),
              (std::vector<bool>{true, false, true, false, true, false, true, false, true, false, false}));
    const std::vector<double> narrow(11, 60.0);
    const auto around_box = tick_labels_shown(ticks, narrow, kPlot, TimeBox{380, 440});
    EXPECT_TRUE(around_box[2]) << "ends at 363, clear of the box's left edge − 4";
    EXPECT_FALSE(around_box[3]) << "would run under the box";
    EXPECT_TRUE(around_box[4]) << "starts at 503, past the box's right edge + 4";
    EXPECT_FALSE(around_box[10]);
}

TEST(RulerPainting, CursorSpanAndBadges) {
    Record r;
    r.cursor(0) = 18'000;
    r.cursor(1) = 5'000;  // before the window: its end of the line sits on the plot's left
    r.view.trigger.fired_time_us = 12'000;
    const auto line = cursor_span_line(r.fields(), kPlot);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->from, 100.0);
    EXPECT_EQ(line->to, 900.0);
    EXPECT_EQ(kCursorSpanColour, (Rgba{150, 122, 13, 153}));
    r.cursor(0) = 5'050;
    EXPECT_FALSE(cursor_span_line(r.fields(), kPlot)) << "both ends clamped to the left edge";

    r.cursor(2) = 20'000;  // the window's right edge still counts
    const auto badges = ruler_badges(r.fields(), kPlot);
    ASSERT_EQ(badges.size(), 2u);
    EXPECT_EQ(badges[0].letter, 'T');
    EXPECT_EQ(badges[0].x, 300.0);
    EXPECT_EQ(badges[0].fill, kTriggerColour);
    EXPECT_EQ(badges[1].letter, 'C');
    EXPECT_EQ(badges[1].x, 1100.0);
}

TEST(ViewKeys, EachKeyActsInTableOrder) {
    Record r;
    ViewKeys keys;
    keys.right = true;
    apply_view_keys(r.fields(), {}, keys);
    EXPECT_EQ(r.view.view_start_us, 11'000.0) << "10 % of the window";
    keys.shift = true;
    apply_view_keys(r.fields(), {}, keys);
    EXPECT_EQ(r.view.view_start_us, 19'000.0) << "80 % with Shift";
    keys = {};
    keys.left = keys.shift = true;
    r.view.view_start_us = 3'000;
    apply_view_keys(r.fields(), {}, keys);
    EXPECT_EQ(r.view.view_start_us, 0.0);

    keys = {};
    keys.arm[0] = true;
    apply_view_keys(r.fields(), {}, keys);
    EXPECT_EQ(r.view.armed_cursor, 0u);
    apply_view_keys(r.fields(), {}, keys);
    EXPECT_FALSE(r.view.armed_cursor) << "pressing 1 again disarms A";

    r.view.armed_cursor = 1;
    r.view.zoom_drag_start_us = 1.0;
    keys = {};
    keys.escape = true;
    apply_view_keys(r.fields(), {}, keys);
    EXPECT_FALSE(r.view.armed_cursor);
    EXPECT_FALSE(r.view.zoom_drag_start_us);

    keys = {};
    keys.end = true;
    apply_view_keys(r.fields(), {}, keys);
    EXPECT_EQ(r.view.view_start_us, 90'000.0);
    EXPECT_TRUE(r.view.follow_tail);
    keys = {};
    keys.home = true;
    apply_view_keys(r.fields(), {}, keys);
    EXPECT_EQ(r.view.view_start_us, 0.0);
    EXPECT_FALSE(r.view.follow_tail);

    // Zoom in around the hovered time: 13 ms stays where it was.
    r.view.view_start_us = 10'000;
    r.view.hover_time_us = 13'000;
    keys = {};
    keys.zoom_in = true;
    apply_view_keys(r.fields(), {}, keys);
    EXPECT_EQ(r.view.micros_per_div, 500.0);
    EXPECT_EQ(r.view.view_start_us, 11'500.0);

    Record empty;
    empty.end.reset();
    keys = {};
    keys.fit = true;
    apply_view_keys(empty.fields(), {}, keys);
    EXPECT_EQ(empty.view.micros_per_div, 100.0) << "F without data: 100 µs/div at 0";
    EXPECT_EQ(empty.view.view_start_us, 0.0);
}

TEST(ViewKeys, EdgeKeysFollowTheHoveredPin) {
    Record r;
    const std::vector<std::vector<std::uint64_t>> lists = {
        {capture::make_change_word(100, 0, 0), capture::make_change_word(18'000, 0, 1)}};
    r.view.hover_pin = 0;
    ViewKeys keys;
    keys.next_edge = true;
    apply_view_keys(r.fields(), lists, keys);
    EXPECT_EQ(r.cursor(0), 18'000u);
    apply_view_keys(r.fields(), lists, keys);
    EXPECT_EQ(r.cursor(0), 18'000u) << "no later edge: unchanged";
}

TEST(FollowAfterStrip, MovedStartDecidesAndFollowingEndsAtTheNewestSample) {
    struct Case {
        double before, after;
        bool follow_before;
        double start;
        bool follow;
    } cases[] = {
        {50'000, 89'999.5, false, 90'000, true},  // dragged to within 1 µs of the end
        {90'000, 60'000, true, 60'000, false},    // dragged back: following stops
        {50'000, 50'000.4, true, 90'000, true},   // not moved: following keeps the end
        {50'000, 50'000, false, 50'000, false},
    };
    for (const auto& c : cases) {
        Record r;
        r.view.view_start_us = c.after;
        r.view.follow_tail = c.follow_before;
        follow_after_strip(r.fields(), c.before);
        EXPECT_EQ(r.view.view_start_us, c.start) << c.after;
        EXPECT_EQ(r.view.follow_tail, c.follow) << c.after;
    }
}

TEST(RenderRate, MeasuredOverHalfSecondWindows) {
    using namespace std::chrono_literals;
    capture::WaveformViewState view;
    const auto t0 = std::chrono::steady_clock::time_point{} + 10s;
    count_render_frame(view, t0);
    for (int i = 1; i < 30; ++i) count_render_frame(view, t0 + i * 10ms);
    EXPECT_EQ(view.render_fps, 0.0f) << "under half a second";
    count_render_frame(view, t0 + 500ms);
    EXPECT_FLOAT_EQ(view.render_fps, 62.0f);
    EXPECT_EQ(view.render_frames, 0u);
    EXPECT_EQ(view.render_fps_since, t0 + 500ms);
}

}  // namespace
}  // namespace qv::waveform
