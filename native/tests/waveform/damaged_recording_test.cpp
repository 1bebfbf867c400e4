#include "capture/change_word.h"
#include "capture/waveform_history.h"
#include "waveform/view_queries.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::waveform {
namespace {

// A recording whose times step back and run past what a change word holds must still give
// sorted change lists, so the binary searches of the view queries find the right words.
TEST(DamagedRecording, TimesAreClampedAndKeptInOrderForTheViewQueries) {
    constexpr std::uint64_t kMax = capture::kChangeWordMaxTime;
    std::vector<model::HistorySample> samples = {
        {{0}, {}, 0, 1'000},
        {{1}, {}, 1, 5'000},
        {{0}, {}, 2, 3'000},                     // steps back
        {{1}, {}, 3, std::uint64_t{1} << 61},    // past 2^60 - 1 after rebasing
        {{0}, {}, 4, std::uint64_t{1} << 62},
    };
    capture::WaveformHistory store;
    store.load_recording(samples, {0}, {});

    const auto& list = store.change_lists().at(0);
    std::vector<std::uint64_t> times;
    for (const auto w : list) times.push_back(capture::change_word_time(w));
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 4'000, 4'000, kMax, kMax}));
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    ASSERT_EQ(store.segments().size(), 1u);
    EXPECT_EQ(store.segments()[0].end_us, kMax);
    EXPECT_EQ(store.last_time_us(), kMax);
    for (std::size_t i = 1; i < store.memory_samples().size(); ++i)
        EXPECT_LE(store.memory_samples()[i - 1].time_us, store.memory_samples()[i].time_us);

    // The level in force at 4,500 µs is the last one at 4,000 µs (low), not a stray high.
    const auto lists = visible_pin_changes(store.segments(), 4'500, 6'000, list, 100);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (std::vector<TracePoint>{{4'500, kNoDrivenLevel, 0}, {6'000, kNoDrivenLevel, 0}}));
}

}  // namespace
}  // namespace qv::waveform
