#include "waveform/view_queries.h"

#include "capture/change_word.h"

#include <gtest/gtest.h>

#include <random>

namespace qv::waveform {
namespace {

using model::CaptureSegment;

// A change word with a captured level and the driven state of its output cell (0 none).
std::uint64_t word(std::uint64_t t, std::uint8_t level, std::uint8_t drive_state = 0) {
    return capture::make_change_word(t, drive_state, level);
}

using Lists = std::vector<std::vector<TracePoint>>;

TEST(VisiblePinChanges, StateInForceIsDrawnFromTheWindowEdgeToItsEnd) {
    const std::vector<CaptureSegment> one = {{0, 1000, std::nullopt}};
    const std::vector<std::uint64_t> w = {word(100, 1, 2), word(900, 0, 1)};
    EXPECT_EQ(visible_pin_changes(one, 500, 800, w, 100), (Lists{{{500, 1, 1}, {800, 1, 1}}}));
    // A change inside the window, driven states 0..3 mapped to none, low, high, Z.
    const std::vector<std::uint64_t> drives = {word(10, 0, 0), word(20, 1, 1), word(30, 2, 2), word(40, 3, 3)};
    EXPECT_EQ(visible_pin_changes(one, 0, 50, drives, 100),
              (Lists{{{10, 4, 0}, {20, 0, 1}, {30, 1, 2}, {40, 2, 3}, {50, 2, 3}}}));
    // The last change at the window's end takes the end point's place.
    EXPECT_EQ(visible_pin_changes(one, 0, 40, drives, 100),
              (Lists{{{10, 4, 0}, {20, 0, 1}, {30, 1, 2}, {40, 2, 3}}}));
}

TEST(VisiblePinChanges, WordsOfAnEarlierSegmentAreNeverUsed) {
    const std::vector<CaptureSegment> two = {{0, 100, std::nullopt}, {200, 1000, std::nullopt}};
    const std::vector<std::uint64_t> w = {word(50, 0), word(300, 1)};
    EXPECT_EQ(visible_pin_changes(two, 250, 800, w, 100), (Lists{{{300, 4, 1}, {800, 4, 1}}}));
    // A window over both segments gives one list per segment that yields points.
    EXPECT_EQ(visible_pin_changes(two, 0, 2000, w, 100), (Lists{{{50, 4, 0}, {100, 4, 0}}, {{300, 4, 1}, {1000, 4, 1}}}));
    // Segments that end before the window or start after it yield nothing.
    EXPECT_TRUE(visible_pin_changes(two, 120, 180, w, 100).empty());
    EXPECT_TRUE(visible_pin_changes(two, 1500, 1800, w, 100).empty());
    EXPECT_TRUE(visible_pin_changes(two, 0, 2000, {}, 100).empty());
}

TEST(VisiblePinChanges, ABucketKeepsItsEndsAndTheFirstChangeIntoEveryState) {
    const std::vector<CaptureSegment> one = {{0, 100'000, std::nullopt}};
    std::vector<std::uint64_t> w;
    for (std::uint64_t t = 0; t < 1000; ++t) w.push_back(word(t * 10, t % 2, 1));
    w[500] = word(5000, 3, 3);
    w[600] = word(6000, 2, 2);
    for (const std::uint64_t budget : {0u, 1u, 2u}) {
        const Lists lists = visible_pin_changes(one, 0, 100'000, w, budget);
        ASSERT_EQ(lists.size(), 1u);
        // first (level 0), level 1, level 3, level 2, last, then the end point
        EXPECT_EQ(lists[0], (std::vector<TracePoint>{{0, 0, 0}, {10, 0, 1}, {5000, 2, 3}, {6000, 1, 2}, {9990, 0, 1},
                                                     {100'000, 0, 1}}))
            << budget;
    }
    // Many buckets: each gives at most nine points, so the count follows the budget, not the words.
    const Lists wide = visible_pin_changes(one, 0, 100'000, w, 101);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_LE(wide[0].size(), 100u * 9 + 1);
    EXPECT_GE(wide[0].size(), 200u);
    // Every word becomes a point when there are no more words than buckets.
    EXPECT_EQ(visible_pin_changes(one, 0, 100'000, w, 1001)[0].size(), 1001u);
}

// The index only changes how a bucket's changes are found: for lists with long quiet runs and
// rare states, several segments, repeated times and windows and budgets of every size, the
// points equal those of reading every word.
TEST(VisiblePinChanges, TheChangeIndexGivesTheSamePointsAsReadingEveryWord) {
    std::mt19937_64 random(2024);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (int list_case = 0; list_case < 24; ++list_case) {
        const std::size_t n = list_case % 3 == 0 ? 200'000 : random() % 20'000 + 1;
        const double rare = std::vector<double>{0.0, 0.00005, 0.002, 0.3}[list_case % 4];
        std::vector<std::uint64_t> w;
        std::uint64_t t = random() % 100;
        for (std::size_t i = 0; i < n; ++i) {
            t += random() % 4 == 0 ? 0 : random() % 20;  // some words share a time
            const auto level = static_cast<std::uint8_t>(chance(random) < rare ? random() % 4 : i % 2);
            const auto drive = static_cast<std::uint8_t>(chance(random) < rare ? random() % 4 : 1 + (i / 7) % 2);
            w.push_back(word(t, level, drive));
        }
        capture::ChangeIndex index;
        for (const auto x : w) index.append(x);
        const std::uint64_t end = t + 50;
        const std::vector<CaptureSegment> segments = {{0, end / 3, std::nullopt},
                                                      {end / 3 + 7, end / 2, std::nullopt},
                                                      {end / 2 + 1, end, std::nullopt}};
        for (int q = 0; q < 40; ++q) {
            std::uint64_t a = random() % (end + 1), b = random() % (end + 1);
            if (a > b) std::swap(a, b);
            if (q % 4 == 0) a = 0, b = end;  // the whole recording
            const std::uint64_t budget = std::vector<std::uint64_t>{0, 2, 3, 17, 1801, 5000}[q % 6] + random() % 3;
            ASSERT_EQ(visible_pin_changes(segments, a, b, w, budget, &index), visible_pin_changes(segments, a, b, w, budget))
                << "list " << list_case << ", window " << a << ".." << b << ", budget " << budget;
        }
    }
}

TEST(VisibleWindowTimes, BusValuesAtEveryMemberChange) {
    const std::vector<CaptureSegment> one = {{0, 1000, std::nullopt}};
    const std::vector<std::vector<std::uint64_t>> store = {{word(0, 0), word(100, 1)}, {word(0, 1), word(200, 0)}, {}};
    const std::vector<std::optional<std::size_t>> members = {0, 1};
    using Points = std::vector<std::vector<BusValuePoint>>;
    EXPECT_EQ(visible_window_times(one, 50, 500, members, store, 100),
              (Points{{{50, "2'h1"}, {100, "2'h3"}, {200, "2'h2"}, {500, "2'h2"}}}));
    // Thinning keeps the first and the last time and at most max(budget, 2) entries.
    EXPECT_EQ(visible_window_times(one, 50, 500, members, store, 1), (Points{{{50, "2'h1"}, {500, "2'h2"}}}));
    EXPECT_EQ(visible_window_times(one, 50, 500, members, store, 3), (Points{{{50, "2'h1"}, {100, "2'h3"}, {500, "2'h2"}}}));
}

TEST(VisibleWindowTimes, UnresolvedMembersAndEarlierSegmentsReadUnknown) {
    const std::vector<CaptureSegment> two = {{0, 100, std::nullopt}, {200, 1000, std::nullopt}};
    const std::vector<std::vector<std::uint64_t>> store = {{word(50, 1)}, {}};
    const std::vector<std::optional<std::size_t>> none = {std::nullopt, 1, 7};
    using Points = std::vector<std::vector<BusValuePoint>>;
    EXPECT_EQ(visible_window_times(two, 300, 600, none, store, 100), (Points{{{300, "3'hX"}, {600, "3'hX"}}}));
    EXPECT_EQ(visible_window_times(two, 300, 300, none, store, 100), (Points{{{300, "3'hX"}}}));
    // Member 0's only change lies in the first segment: in the second it is unknown.
    const std::vector<std::optional<std::size_t>> first = {0};
    EXPECT_EQ(visible_window_times(two, 0, 2000, first, store, 100),
              (Points{{{0, "1'hX"}, {50, "1'h1"}, {100, "1'h1"}}, {{200, "1'hX"}, {1000, "1'hX"}}}));
    EXPECT_TRUE(visible_window_times(two, 120, 180, first, store, 100).empty());
}

TEST(PlotBudgets, WindowAndPointBudgets) {
    EXPECT_EQ(pin_point_budget(801.0), 1201u);
    EXPECT_EQ(pin_point_budget(0.5), 2u);
    EXPECT_EQ(bus_point_budget(1201, 8), 1201u);
    EXPECT_EQ(bus_point_budget(5000, 8), 2048u);
    EXPECT_EQ(bus_point_budget(5000, 0), 2048u);
    EXPECT_EQ(bus_point_budget(5000, 10'000), 64u);
    const QueryWindow q = query_window(1500.7, 1000.0, 2200);
    EXPECT_EQ(q.start_us, 1500u);
    EXPECT_EQ(q.end_us, 2200u);
    EXPECT_EQ(query_window(-5.0, 1000.0, std::nullopt).end_us, 0u);
}

}  // namespace
}  // namespace qv::waveform
