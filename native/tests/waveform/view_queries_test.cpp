#include "waveform/view_queries.h"

#include "capture/change_word.h"
#include "capture/bus_timeline.h"
#include "waveform/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace qv::waveform {
namespace {

using model::CaptureSegment;

// A change word with a captured level and the driven state of its output cell (0 none).
std::uint64_t query_word(std::uint64_t t, std::uint8_t level, std::uint8_t drive_state = 0) {
    return capture::make_change_word(t, drive_state, level);
}

using Lists = std::vector<std::vector<TracePoint>>;

TEST(VisiblePinChanges, StateInForceIsDrawnFromTheWindowEdgeToItsEnd) {
    const std::vector<CaptureSegment> one = {{0, 1000, std::nullopt}};
    const std::vector<std::uint64_t> w = {query_word(100, 1, 2), query_word(900, 0, 1)};
    EXPECT_EQ(visible_pin_changes(one, 500, 800, w, 100), (Lists{{{500, 1, 1}, {800, 1, 1}}}));
    // A change inside the window, driven states 0..3 mapped to none, low, high, Z.
    const std::vector<std::uint64_t> drives = {query_word(10, 0, 0), query_word(20, 1, 1), query_word(30, 2, 2), query_word(40, 3, 3)};
    EXPECT_EQ(visible_pin_changes(one, 0, 50, drives, 100),
              (Lists{{{10, 4, 0}, {20, 0, 1}, {30, 1, 2}, {40, 2, 3}, {50, 2, 3}}}));
    // The last change at the window's end takes the end point's place.
    EXPECT_EQ(visible_pin_changes(one, 0, 40, drives, 100),
              (Lists{{{10, 4, 0}, {20, 0, 1}, {30, 1, 2}, {40, 2, 3}}}));
}

TEST(VisiblePinChanges, WordsOfAnEarlierSegmentAreNeverUsed) {
    const std::vector<CaptureSegment> two = {{0, 100, std::nullopt}, {200, 1000, std::nullopt}};
    const std::vector<std::uint64_t> w = {query_word(50, 0), query_word(300, 1)};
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
    for (std::uint64_t t = 0; t < 1000; ++t) w.push_back(query_word(t * 10, t % 2, 1));
    w[500] = query_word(5000, 3, 3);
    w[600] = query_word(6000, 2, 2);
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
            w.push_back(query_word(t, level, drive));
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

// Bus values read the plain way: every member time sorted together, thinned, then each
// member's level found by a search over its whole list.
std::vector<std::vector<BusValuePoint>> bus_values_read_plainly(const std::vector<CaptureSegment>& segments,
                                                                std::uint64_t start, std::uint64_t end,
                                                                const std::vector<std::optional<std::size_t>>& members,
                                                                const std::vector<std::vector<std::uint64_t>>& store,
                                                                std::uint64_t budget) {
    auto time_of = [](std::uint64_t w) { return capture::change_word_time(w); };
    auto count_where = [&](const std::vector<std::uint64_t>& w, auto keep) {
        return static_cast<std::size_t>(std::count_if(w.begin(), w.end(), [&](std::uint64_t x) { return keep(time_of(x)); }));
    };
    std::vector<std::vector<BusValuePoint>> lists;
    for (const auto& seg : segments) {
        const std::uint64_t a = std::max(seg.start_us, start), b = std::min(seg.end_us, end);
        if (b < a) continue;
        std::vector<std::uint64_t> times{a, b};
        for (const auto& m : members)
            if (m && *m < store.size())
                for (const auto w : store[*m])
                    if (time_of(w) >= a && time_of(w) <= b) times.push_back(time_of(w));
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        const std::uint64_t mm = std::max<std::uint64_t>(budget, 2);
        if (times.size() > mm) {
            std::vector<std::uint64_t> kept;
            for (std::uint64_t j = 0; j < mm; ++j) {
                const std::uint64_t t = times[(times.size() - 1) * j / (mm - 1)];
                if (kept.empty() || kept.back() != t) kept.push_back(t);
            }
            times = kept;
        }
        std::vector<BusValuePoint> points;
        for (const auto t : times) {
            std::vector<std::uint8_t> levels;
            for (const auto& m : members) {
                std::uint8_t level = 3;
                if (m && *m < store.size() && !store[*m].empty()) {
                    const auto& w = store[*m];
                    const std::size_t f = count_where(w, [&](std::uint64_t x) { return x <= t; });
                    if (count_where(w, [&](std::uint64_t x) { return x < seg.start_us; }) < f)
                        level = capture::change_word_level(w[f - 1]);
                }
                levels.push_back(level);
            }
            points.push_back({t, hex_nibble_text(levels)});
        }
        lists.push_back(points);
    }
    return lists;
}

TEST(VisibleWindowTimes, MergedMemberTimesGiveTheSameValuesAsSortingThemAll) {
    std::mt19937_64 random(77);
    for (int store_case = 0; store_case < 12; ++store_case) {
        std::vector<std::vector<std::uint64_t>> store(6);
        for (auto& list : store) {
            std::uint64_t t = random() % 50;
            for (std::size_t i = 0, n = random() % 600; i < n; ++i) {
                t += random() % 3 == 0 ? 0 : random() % 30;  // some times repeat, in and across lists
                list.push_back(query_word(t, static_cast<std::uint8_t>(random() % 4)));
            }
        }
        const std::vector<CaptureSegment> segments = {{0, 3000, std::nullopt}, {3100, 9000, std::nullopt}};
        const std::vector<std::optional<std::size_t>> members = {0, std::nullopt, 3, 5, 9, 1, 2};
        capture::BusTimeline timeline;
        timeline.refresh(members, store);
        for (int q = 0; q < 30; ++q) {
            std::uint64_t a = random() % 10'000, b = random() % 10'000;
            if (a > b) std::swap(a, b);
            if (q % 7 == 0) a = 0, b = 9000;  // the whole recording
            if (q % 7 == 1) b = a;            // a single instant
            const std::uint64_t budget = std::vector<std::uint64_t>{0, 2, 5, 64, 2048}[q % 5] + random() % 2;
            const auto plain = bus_values_read_plainly(segments, a, b, members, store, budget);
            ASSERT_EQ(visible_window_times(segments, a, b, members, store, budget), plain)
                << "store " << store_case << ", window " << a << ".." << b << ", budget " << budget;
            ASSERT_EQ(visible_window_times(segments, a, b, members, store, budget, &timeline), plain)
                << "timeline, store " << store_case << ", window " << a << ".." << b << ", budget " << budget;
        }
    }
}

// The timeline follows the lists as a capture changes them: words appended (at times below other
// members' newest words too, and at times already seen), words dropped from the front as the
// memory rolls over, a list cleared, the members changed. After each refresh the values equal
// those read plainly; a timeline left behind a change is not used.
TEST(VisibleWindowTimes, ABusTimelineKeptInStepGivesTheSameValues) {
    std::mt19937_64 random(5);
    std::vector<std::vector<std::uint64_t>> store(5);
    std::vector<std::optional<std::size_t>> members = {4, 0, std::nullopt, 2, 7};
    const std::vector<CaptureSegment> segments = {{0, 4000, std::nullopt}, {4200, 1'000'000, std::nullopt}};
    capture::BusTimeline timeline;
    auto check = [&](const char* step, bool refresh) {
        if (refresh) timeline.refresh(members, store);
        for (int q = 0; q < 12; ++q) {
            std::uint64_t a = random() % 60'000, b = random() % 60'000;
            if (a > b) std::swap(a, b);
            if (q == 0) a = 0, b = 1'000'000;
            const std::uint64_t budget = std::vector<std::uint64_t>{2, 7, 300}[q % 3];
            ASSERT_EQ(visible_window_times(segments, a, b, members, store, budget, &timeline),
                      bus_values_read_plainly(segments, a, b, members, store, budget))
                << step << ", window " << a << ".." << b << ", budget " << budget;
        }
    };
    std::vector<std::uint64_t> newest(store.size(), 0);
    auto grow = [&](std::size_t words) {
        for (std::size_t i = 0; i < words; ++i) {
            const std::size_t p = random() % store.size();
            newest[p] += random() % 3 == 0 ? 0 : random() % 40;
            store[p].push_back(query_word(newest[p], static_cast<std::uint8_t>(random() % 4)));
        }
    };
    for (int round = 0; round < 6; ++round) {
        grow(400);
        check("appended", true);
        grow(50);
        check("appended, not refreshed", false);
        store[round % store.size()].erase(store[round % store.size()].begin(),
                                          store[round % store.size()].begin() + static_cast<std::ptrdiff_t>(
                                              std::min<std::size_t>(store[round % store.size()].size(), 30)));
        check("front dropped", true);
    }
    store[2].clear();
    check("cleared", true);
    members = {1, 3};
    check("members changed", true);
    timeline.refresh(members, store);
    members = {3, 1};
    check("members reordered, not refreshed", false);
}

TEST(VisibleWindowTimes, BusValuesAtEveryMemberChange) {
    const std::vector<CaptureSegment> one = {{0, 1000, std::nullopt}};
    const std::vector<std::vector<std::uint64_t>> store = {{query_word(0, 0), query_word(100, 1)}, {query_word(0, 1), query_word(200, 0)}, {}};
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
    const std::vector<std::vector<std::uint64_t>> store = {{query_word(50, 1)}, {}};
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
