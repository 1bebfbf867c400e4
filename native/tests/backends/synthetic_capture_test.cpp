// The synthetic capture: its lane levels, times and the one segment it spans.
#include "backends/demo/synthetic_capture.h"

#include <gtest/gtest.h>

namespace qv::backends::demo {
namespace {

TEST(SyntheticCapture, LaneLevelsFollowTheIndexBitsWithDriverOffBlocks) {
    struct Case {
        std::uint64_t sample;
        std::size_t lane;
        std::uint8_t level;
    };
    // Lane k shows bit k % 7 of the sample index: lane 10 takes bit 3, which is 0 in 999 and 1 in
    // 1500. Lanes 10 and 21 read 2 instead in samples 1000 to 1499 and 2500 to 2999, the last 500
    // of each 1500, while lanes 0 and 11 keep their bits there.
    const Case cases[] = {
        {0, 0, 0},   {0, 31, 0},    {1, 0, 1},    {1, 7, 1},    {1, 14, 1},   {1, 21, 1},   {1, 28, 1},
        {1, 1, 0},   {1, 29, 0},    {127, 0, 1},  {127, 6, 1},  {127, 31, 1}, {128, 0, 0},  {2, 1, 1},
        {2, 8, 1},   {999, 10, 0},  {1000, 10, 2}, {1000, 21, 2}, {1499, 21, 2}, {1000, 0, 0}, {1001, 0, 1},
        {1500, 10, 1}, {2499, 21, 1}, {2500, 10, 2}, {2999, 21, 2}, {3000, 10, 1}, {1000, 11, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(synthetic_level(c.sample, c.lane), c.level) << "sample " << c.sample << " lane " << c.lane;
}

TEST(SyntheticCapture, HundredThousandSamplesHalfAMillisecondApartInOneSegment) {
    const SyntheticCapture capture = generate_synthetic_capture(1'700'000'000'000);
    ASSERT_EQ(capture.samples.size(), kSyntheticSamples);
    for (std::size_t j : {std::size_t{0}, std::size_t{1}, std::size_t{1234}, kSyntheticSamples - 1}) {
        const model::HistorySample& s = capture.samples[j];
        EXPECT_EQ(s.index, j);
        EXPECT_EQ(s.time_us, j * 500);
        ASSERT_EQ(s.levels.size(), kSyntheticLanes);
        for (std::size_t k = 0; k < kSyntheticLanes; ++k) EXPECT_EQ(s.levels[k], synthetic_level(j, k)) << j << "/" << k;
    }
    EXPECT_EQ(capture.samples.back().time_us, 49'999'500u);
    // The last sample is number 99,999, at 99,999 * 500 = 49,999,500 us, which is also where the
    // segment ends. The argument shows up in the segment's third field but not in the samples, so
    // a start of 0 gives equal ones.
    EXPECT_EQ(capture.segment, (model::CaptureSegment{0, 49'999'500, 1'700'000'000'000}));
    // The same data on every run.
    EXPECT_EQ(generate_synthetic_capture(0).samples, capture.samples);
}

}  // namespace
}  // namespace qv::backends::demo
