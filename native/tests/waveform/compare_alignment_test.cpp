/*
 * Checks how two panes are lined up so that a chosen marker in each stands equally far from its
 * pane's left edge. Most tests build two panes, let align_compare_views change their views in
 * place, and then read the views, the outcome and the status text. The driving side supplies the
 * scale and leads the start time, while the other side follows as far as the recordings allow. The
 * last test covers the comparison of two snapshots that tells whether a pane has moved since.
 */
#include "waveform/compare_alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::waveform {
namespace {

// One pane's view with a recording that ends at `end` µs and markers at the given slots.
struct Pane {
    capture::WaveformViewState view;
    // No value means that nothing has been recorded.
    std::optional<std::uint64_t> end;

    // Slot C is left alone, and a marker passed as nullopt leaves its slot empty, which is how the
    // failure cases get a missing marker.
    Pane(std::optional<std::uint64_t> recorded_end, std::optional<std::uint64_t> a, std::optional<std::uint64_t> b = std::nullopt)
        : end(recorded_end) {
        view.time_slots[capture::kMarkerA] = a;
        view.time_slots[capture::kMarkerB] = b;
    }
    // The alignment writes its results through these fields into this pane's view, so the pane
    // must outlive them.
    TimeScaleFields fields() { return {view, end}; }
};

// Fixes the language flag to the one that gives English text, and supplies default labels so that
// most cases name only the slots.
std::string status(const AlignmentResult& r, std::size_t upper, std::size_t lower, std::string_view top_label = "Reference",
                   std::string_view bottom_label = "Reference") {
    return alignment_status_text(false, r, upper, lower, top_label, bottom_label);
}

TEST(CompareAlignment, LocksBothMarkersAtTheSameDistanceFromTheLeftEdge) {
    struct Case {
        // The offset is the bottom start minus the top start, which equals the bottom marker minus
        // the top marker: 4,500 - 1,000 = 3,500. In "bottom earlier" the offset is -3,500, so a
        // top start of 0 would put the bottom at -3,500. The bottom stops at 0 and the top moves
        // to 3,500, although it is the driver.
        const char* what;
        std::uint64_t top_marker, bottom_marker;
        CompareSide driver;
        double driver_start;
        double top_start, bottom_start;  // after
        const char* offset;
    } cases[] = {
        // The top view starts at 0, so its marker stands 1,000 µs in; the bottom follows.
        {"bottom later", 1'000, 4'500, CompareSide::Top, 0, 0, 3'500, "3500"},
        {"bottom earlier", 4'500, 1'000, CompareSide::Top, 0, 3'500, 0, "-3500"},
        // The bottom leads: its marker stays 2,000 µs right of the edge, the top comes along.
        {"bottom drives", 3'000, 4'500, CompareSide::Bottom, 2'500, 1'000, 2'500, "1500"},
        // Keeping the bottom marker 4,500 µs in would start the top before time 0: the
        // nearest legal offset is taken.
        {"clamped to the range", 1'000, 4'500, CompareSide::Bottom, 0, 0, 3'500, "3500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The top marker sits in slot A and the bottom one in slot B, so mixing up the two slot
        // arguments would find an empty slot.
        Pane top(100'000, c.top_marker), bottom(100'000, std::nullopt, c.bottom_marker);
        // Ten divisions make a window of 10,000 µs, so starts from 0 to 90,000 are legal in both
        // recordings and these cases only ever meet the lower limit.
        top.view.micros_per_div = bottom.view.micros_per_div = 1'000;
        (c.driver == CompareSide::Top ? top : bottom).view.view_start_us = c.driver_start;
        const auto result = align_compare_views(top.fields(), bottom.fields(), 0, 1, c.driver);
        ASSERT_EQ(result.outcome, AlignmentOutcome::Locked);
        EXPECT_DOUBLE_EQ(top.view.view_start_us, c.top_start);
        EXPECT_DOUBLE_EQ(bottom.view.view_start_us, c.bottom_start);
        // The rule behind all the cases: both markers have the same distance to their own left
        // edge, whichever side drove and whether or not a start was clamped.
        EXPECT_DOUBLE_EQ(top.view.view_start_us - c.top_marker, bottom.view.view_start_us - c.bottom_marker);
        // A view that follows the tail is kept at the newest sample and would lose its aligned
        // start, so locking ends following on both sides.
        EXPECT_FALSE(top.view.follow_tail);
        EXPECT_FALSE(bottom.view.follow_tail);
        EXPECT_EQ(status(result, 0, 1), std::string("Locked A (Reference) ↔ B (Reference); bottom is offset ") + c.offset +
                                            " us from top.");
    }
}

TEST(CompareAlignment, BlankLabelsReadUnnamedAndLabelsAreTrimmed) {
    // Built by hand, since the text depends only on the result, the slots and the labels. A label
    // of nothing but blanks is empty once trimmed and reads "Unnamed".
    AlignmentResult locked{AlignmentOutcome::Locked, false, 0};
    EXPECT_EQ(status(locked, 2, 0, " \t ", "  bus  "), "Locked C (Unnamed) ↔ A (bus); bottom is offset 0 us from top.");
}

// The driver's scale is held between 100 and 60,000,000 µs per division before both panes take it:
// 40 becomes 100 at step 0, and 1e12 becomes 60,000,000 at step 18. The step index and the unit
// must be updated with it, or they would disagree with the scale.
TEST(CompareAlignment, TheDriversScaleReachesBothPanesWithinTheLadderRange) {
    struct Case {
        double driver_scale;
        double both;
        std::size_t step;
        capture::TimeScaleUnit unit;
    } cases[] = {
        {5'000, 5'000, 5, capture::TimeScaleUnit::Milliseconds},
        {40, 100, 0, capture::TimeScaleUnit::Microseconds},
        {1e12, 60'000'000, 18, capture::TimeScaleUnit::Minutes},
        {2'500'000, 2'500'000, 13, capture::TimeScaleUnit::Seconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver_scale);
        // Long enough for the widest scale, whose ten divisions span 600,000,000 µs. With equal
        // markers the needed offset is 0, so only the scale is under test.
        Pane top(1'000'000'000'000, 1'000), bottom(1'000'000'000'000, 1'000);
        // Differs from every expected scale, so the check on the top pane passes only if the
        // driver's value reached it.
        top.view.micros_per_div = 20'000;
        bottom.view.micros_per_div = c.driver_scale;
        ASSERT_EQ(align_compare_views(top.fields(), bottom.fields(), 0, 0, CompareSide::Bottom).outcome, AlignmentOutcome::Locked);
        for (const Pane* p : {&top, &bottom}) {
            EXPECT_EQ(p->view.micros_per_div, c.both);
            EXPECT_EQ(p->view.scale_index, c.step);
            EXPECT_EQ(p->view.time_scale_unit, c.unit);
        }
    }
}

TEST(CompareAlignment, FailuresUnlockWithoutMovingTheViews) {
    struct Case {
        const char* what;
        std::optional<std::uint64_t> top_end, bottom_end;
        std::optional<std::uint64_t> top_marker, bottom_marker;
        // Indices 0 to 2 are the slots A to C. Index 3 must be treated like an unset marker and
        // not be used to read past them.
        std::size_t upper_slot;
        AlignmentOutcome outcome;
        const char* text;
    } cases[] = {
        {"bottom marker missing", 100'000, 100'000, 1'000, std::nullopt, 0, AlignmentOutcome::MarkersCleared,
         "Alignment markers cleared; the top and bottom timelines are independent again."},
        {"slot beyond C", 100'000, 100'000, 1'000, 1'000, 3, AlignmentOutcome::MarkersCleared,
         "Alignment markers cleared; the top and bottom timelines are independent again."},
        // Both recordings fit in ten divisions: only view start 0 is legal, so different
        // markers cannot line up.
        {"both fit the window", 5'000, 8'000, 1'000, 2'000, 0, AlignmentOutcome::NoCommonRange,
         "The two waveforms have no common range to align at the current zoom."},
        {"nothing recorded", std::nullopt, std::nullopt, 10, 20, 0, AlignmentOutcome::NoCommonRange,
         "The two waveforms have no common range to align at the current zoom."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pane top(c.top_end, c.top_marker), bottom(c.bottom_end, c.bottom_marker);
        top.view.micros_per_div = bottom.view.micros_per_div = 1'000;
        top.view.view_start_us = bottom.view.view_start_us = 0;
        const auto result = align_compare_views(top.fields(), bottom.fields(), c.upper_slot, 0, CompareSide::Top);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(status(result, c.upper_slot, 0), c.text);
        EXPECT_EQ(top.view.view_start_us, 0.0);
        EXPECT_EQ(bottom.view.view_start_us, 0.0);
    }
    // The same markers need no offset, so even recordings that fit lock at view start 0.
    Pane top(5'000, 1'000), bottom(8'000, 1'000);
    EXPECT_EQ(align_compare_views(top.fields(), bottom.fields(), 0, 0, CompareSide::Top).outcome, AlignmentOutcome::Locked);
}

// Zero, negative, NaN and infinite scales cannot give a window width, so nothing is copied or
// moved. The starts stay 333 µs apart although the markers differ by 3,500, so a Locked outcome
// alone does not mean that the views are lined up.
TEST(CompareAlignment, AnUnusableDriverScaleLeavesTheViewsButStillLocks) {
    for (double scale : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(scale);
        Pane top(100'000, 1'000), bottom(100'000, 4'500);
        top.view.micros_per_div = scale;
        bottom.view.micros_per_div = 1'000;
        top.view.view_start_us = 123;
        bottom.view.view_start_us = 456;
        const auto result = align_compare_views(top.fields(), bottom.fields(), 0, 0, CompareSide::Top);
        EXPECT_EQ(result.outcome, AlignmentOutcome::Locked);
        EXPECT_EQ(top.view.view_start_us, 123);
        EXPECT_EQ(bottom.view.view_start_us, 456);
        // The follower keeps its own usable scale instead of taking over the driver's bad one.
        EXPECT_EQ(bottom.view.micros_per_div, 1'000);
    }
}

TEST(CompareAlignment, APaneMovedWhenItsViewScaleOrTargetMarkerChanged) {
    // The values are the scale, the view start and the target marker. A start that shifts by 0.4
    // µs is still treated as unmoved and one that shifts by 0.6 µs is not, while for the marker a
    // difference of 1 µs or its removal is enough.
    const PaneWatch before{1'000, 5'000, 700};
    struct Case {
        PaneWatch after;
        bool moved;
    } cases[] = {
        {{1'000, 5'000.4, 700}, false},
        {{1'000, 5'000.6, 700}, true},
        {{1'000 * (1 + 1e-17), 5'000, 700}, false},
        {{1'000.001, 5'000, 700}, true},
        {{1'000, 5'000, 701}, true},
        {{1'000, 5'000, std::nullopt}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(compare_pane_moved(before, c.after), c.moved);
    EXPECT_TRUE(compare_pane_moved({1'000, 5'000, std::nullopt}, before)) << "a marker that appears";
    EXPECT_EQ(compare_marker_text("Top", 1), "Top B");
}

}  // namespace
}  // namespace qv::waveform
