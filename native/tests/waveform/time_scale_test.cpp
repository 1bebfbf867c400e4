/*
 * Checks the rules that tie together a view's time per division, ladder step, unit, window start
 * and tail following. The window is ten divisions wide, so at 10,000 µs per division it covers
 * 100,000 µs, and its latest start is the recording's end less that width. Each case builds a
 * fresh record, passes its fields to one operation and then reads the view back. Zooming and
 * clamping decide anew whether the view follows the newest samples, while fitting switches
 * following off and resetting leaves it alone.
 */
#include "waveform/time_scale.h"

#include "capture/waveform_history.h"
#include "capture/waveform_view_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::waveform {
namespace {

// One waveform record's time-scale fields with a recording that ends at `end`.
struct ScaleRecord {
    capture::WaveformViewState view;
    // Time of the newest sample in microseconds; empty means that nothing has been recorded.
    std::optional<std::uint64_t> end;

    explicit ScaleRecord(std::optional<std::uint64_t> recorded_end = std::nullopt) : end(recorded_end) {}
    // The fields must refer to this record's view, since the tests read the results from view
    // after the call. They must therefore not outlive the record.
    TimeScaleFields fields() { return {view, end}; }
};

// The ladder has steps 0 to 18, from 100 to 60,000,000 µs. Values outside it take the end step: 40
// gives 0 and 1e9 gives 18. 150 and 45,000,000 are also exact ties and go to the lower step.
TEST(TimeScale, NearestStepAndUnit) {
    struct Case {
        double micros_per_div;
        std::size_t step;
        capture::TimeScaleUnit unit;
    } cases[] = {
        {150, 0, capture::TimeScaleUnit::Microseconds},         {35'000, 7, capture::TimeScaleUnit::Milliseconds},  // tie: lower step
        {45'000'000, 17, capture::TimeScaleUnit::Seconds},      {12'000, 6, capture::TimeScaleUnit::Milliseconds},
        {40, 0, capture::TimeScaleUnit::Microseconds},          {1e9, 18, capture::TimeScaleUnit::Minutes},
        {999, 3, capture::TimeScaleUnit::Microseconds},         {1'000'000, 12, capture::TimeScaleUnit::Seconds},
        {60'000'000, 18, capture::TimeScaleUnit::Minutes},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nearest_time_div_step(c.micros_per_div), c.step) << c.micros_per_div;
        // The unit comes from the value, not from the step: 999 is nearest to the 1,000 µs step
        // but still counts as microseconds.
        EXPECT_EQ(time_scale_unit_for(c.micros_per_div), c.unit) << c.micros_per_div;
    }
    // Infinity goes to the lowest step, not the highest, and so does NaN.
    EXPECT_EQ(nearest_time_div_step(std::numeric_limits<double>::infinity()), 0u);
    EXPECT_EQ(nearest_time_div_step(std::nan("")), 0u);
    EXPECT_EQ(time_scale_unit_name(capture::TimeScaleUnit::Microseconds), "µs/div");
    EXPECT_EQ(time_scale_unit_factor_us(capture::TimeScaleUnit::Minutes), 60'000'000.0);
}

TEST(TimeScale, NewRecordStartsAtTenMillisecondsPerDivision) {
    ScaleRecord r;
    EXPECT_EQ(r.view.micros_per_div, 10'000.0);
    EXPECT_EQ(r.view.scale_index, 6u);
    EXPECT_EQ(r.view.time_scale_unit, capture::TimeScaleUnit::Milliseconds);
    EXPECT_EQ(r.view.view_start_us, 0.0);
    EXPECT_TRUE(r.view.follow_tail);
}

// From a value between two steps, zooming goes to the neighbour on that side, not a step beyond
// the nearest: 12,345 zooms in to 10,000 and out to 20,000. The ends of the ladder stay where they
// are.
TEST(TimeScale, ZoomMovesOneLadderStepOnTheChosenSide) {
    struct Case {
        double from, in, out;
    } cases[] = {
        {10'000, 5'000, 20'000}, {12'345, 10'000, 20'000}, {150, 100, 200},
        {40'000'000, 30'000'000, 60'000'000}, {100, 100, 200}, {60'000'000, 30'000'000, 60'000'000},
    };
    for (const auto& c : cases) {
        for (const bool in : {true, false}) {
            // The recording is far longer than the widest window of 600,000,000 µs, so clamping
            // cannot disturb these cases.
            ScaleRecord r{1'000'000'000'000};
            r.view.micros_per_div = c.from;
            r.view.view_start_us = 5'000'000;
            r.view.follow_tail = false;
            zoom_time_scale(r.fields(), in, 0.5);
            const double expected = in ? c.in : c.out;
            EXPECT_EQ(r.view.micros_per_div, expected) << c.from << (in ? " in" : " out");
            // At the end of the ladder the call must return before it touches the window or
            // following.
            if (expected == c.from) {
                EXPECT_EQ(r.view.view_start_us, 5'000'000.0) << "a step past the ladder's end changes nothing";
                EXPECT_FALSE(r.view.follow_tail);
            } else {
                EXPECT_EQ(r.view.scale_index, nearest_time_div_step(expected));
            }
        }
    }
}

// Zooming to 1,000,000 µs per division switches the unit to seconds. The anchor is a fraction of
// the window's width. With 0.5, time 1,050,000 stays in the middle while the width halves to
// 50,000, so the start becomes 1,025,000. Fractions outside 0 to 1 are clamped: -3 acts as 0 and 7
// as 1.
TEST(TimeScale, ZoomSetsTheUnitAndKeepsTheAnchorTime) {
    ScaleRecord r{1'000'000'000};
    r.view.micros_per_div = 500'000;
    r.view.view_start_us = 0;
    zoom_time_scale(r.fields(), false, 0.0);
    EXPECT_EQ(r.view.time_scale_unit, capture::TimeScaleUnit::Seconds);

    struct Case {
        double anchor, start;
    } cases[] = {{0.5, 1'025'000}, {0.0, 1'000'000}, {1.0, 1'050'000}, {-3.0, 1'000'000}, {7.0, 1'050'000}};
    for (const auto& c : cases) {
        ScaleRecord z{1'000'000'000};
        z.view.micros_per_div = 10'000;
        z.view.view_start_us = 1'000'000;
        zoom_time_scale(z.fields(), true, c.anchor);
        EXPECT_EQ(z.view.view_start_us, c.start) << c.anchor;
        EXPECT_FALSE(z.view.follow_tail);
    }
}

// The centre 900,000 is kept while the width grows from 100,000 to 200,000. The new start is
// 800,000, which is exactly the latest start for an end of 1,000,000, so following switches on.
TEST(TimeScale, ZoomOutNearTheEndPullsTheWindowBackAndFollows) {
    ScaleRecord r{1'000'000};
    r.view.micros_per_div = 10'000;
    r.view.view_start_us = 850'000;
    r.view.follow_tail = false;
    zoom_time_scale(r.fields(), false, 0.5);
    EXPECT_EQ(r.view.view_start_us, 800'000.0);
    EXPECT_TRUE(r.view.follow_tail);
}

// The latest start here is 900,000. A start half a microsecond before it still counts as being at
// the tail, one that is 2 µs before it does not. Starts outside 0 to 900,000 are moved to the
// nearer limit.
TEST(TimeScale, ClampingSwitchesFollowingByTheDistanceToTheNewestSample) {
    struct Case {
        double wanted, start;
        bool follow;
    } cases[] = {{-50, 0, false}, {899'999.5, 899'999.5, true}, {899'998, 899'998, false}, {2e9, 900'000, true}};
    for (const auto& c : cases) {
        ScaleRecord r{1'000'000};
        clamp_view_window(r.fields(), c.wanted);
        EXPECT_EQ(r.view.view_start_us, c.start) << c.wanted;
        EXPECT_EQ(r.view.follow_tail, c.follow) << c.wanted;
    }
    ScaleRecord empty;
    empty.view.follow_tail = false;
    zoom_time_scale(empty.fields(), true, 0.5);
    EXPECT_EQ(empty.view.view_start_us, 0.0) << "without samples the window is pinned at 0";
    EXPECT_TRUE(empty.view.follow_tail);
}

// The scale is a tenth of the recording, held between 100 and 60,000,000 µs. An end of 500 would
// give 50 and is raised to 100; 7,000,000,000 would give 700,000,000 and is capped, so the window
// then covers only the first 600,000,000 µs.
TEST(TimeScale, FitShowsTheWholeRecording) {
    struct Case {
        std::optional<std::uint64_t> end;
        double micros_per_div;
        capture::TimeScaleUnit unit;
    } cases[] = {
        {std::nullopt, 100, capture::TimeScaleUnit::Microseconds},
        {500, 100, capture::TimeScaleUnit::Microseconds},
        {2'000'000, 200'000, capture::TimeScaleUnit::Milliseconds},
        {7'000'000'000, 60'000'000, capture::TimeScaleUnit::Minutes},
        {1'234'567, 123'456.7, capture::TimeScaleUnit::Milliseconds},  // not snapped to the ladder
    };
    for (const auto& c : cases) {
        ScaleRecord r{c.end};
        // A start other than 0 shows that fitting writes the start itself.
        r.view.view_start_us = 77;
        fit_time_scale(r.fields());
        EXPECT_DOUBLE_EQ(r.view.micros_per_div, c.micros_per_div);
        EXPECT_EQ(r.view.scale_index, nearest_time_div_step(c.micros_per_div));
        EXPECT_EQ(r.view.time_scale_unit, c.unit);
        EXPECT_EQ(r.view.view_start_us, 0.0);
        // Holds for the empty and the short recording too, where clamping alone would switch
        // following on.
        EXPECT_FALSE(r.view.follow_tail);
    }
}

// The start is the end less 100,000, but not below 0: an end of 1,000,000 gives 900,000, an end of
// 50,000 gives 0.
TEST(TimeScale, ResetGoesBackToTenMillisecondsAtTheNewestSamples) {
    struct Case {
        std::optional<std::uint64_t> end;
        double start;
        bool follow;
    } cases[] = {{50'000, 0, true}, {1'000'000, 900'000, false}, {std::nullopt, 0, false}};
    for (const auto& c : cases) {
        ScaleRecord r{c.end};
        r.view.micros_per_div = 777;
        r.view.time_scale_unit = capture::TimeScaleUnit::Microseconds;
        r.view.follow_tail = c.follow;
        reset_time_scale(r.fields());
        EXPECT_EQ(r.view.micros_per_div, 10'000.0);
        EXPECT_EQ(r.view.scale_index, 6u);
        EXPECT_EQ(r.view.time_scale_unit, capture::TimeScaleUnit::Milliseconds);
        EXPECT_EQ(r.view.view_start_us, c.start);
        // In the second case the window sits at its latest start and following still stays off,
        // unlike after clamp_view_window.
        EXPECT_EQ(r.view.follow_tail, c.follow) << "following keeps its value";
    }
}

}  // namespace
}  // namespace qv::waveform
