/*
 * Checks how a time per division is matched to a ladder step and a unit, and how a recording's
 * length is turned into such a scale.
 */
#include "app/view/time_div_ladder.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

// Step and unit are chosen separately: 999 rounds to the same step as 1,000 but keeps
// microseconds, because the unit follows the exact value.
TEST(TimeDivLadder, NearestStepAndUnit) {
    struct Case {
        double micros_per_div;
        std::size_t step;
        TimeUnit unit;
    } cases[] = {
        {100, 0, TimeUnit::Microseconds},       {150, 0, TimeUnit::Microseconds},  // a tie goes to the lower step
        {999, 3, TimeUnit::Microseconds},       {1'000, 3, TimeUnit::Milliseconds},
        {999'999, 12, TimeUnit::Milliseconds},  {1'000'000, 12, TimeUnit::Seconds},
        {60'000'000, 18, TimeUnit::Minutes},    {1e12, 18, TimeUnit::Minutes},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nearest_time_div_step(c.micros_per_div), c.step) << c.micros_per_div;
        EXPECT_EQ(time_unit_for(c.micros_per_div), c.unit) << c.micros_per_div;
    }
}

TEST(TimeDivLadder, WholeRecordingFitsTenDivisions) {
    const auto empty = fit_recording_time_scale(std::nullopt);
    EXPECT_EQ(empty.micros_per_div, 100.0);
    EXPECT_EQ(empty.scale_index, 0u);
    EXPECT_EQ(empty.time_unit, TimeUnit::Microseconds);

    EXPECT_EQ(fit_recording_time_scale(10).micros_per_div, 100.0) << "short recordings still span 1 ms";
    // 5,000,000 µs over ten divisions gives 500,000 µs each, still below one second, hence
    // milliseconds.
    const auto five_seconds = fit_recording_time_scale(5'000'000);
    EXPECT_EQ(five_seconds.micros_per_div, 500'000.0);
    EXPECT_EQ(five_seconds.scale_index, 11u);
    EXPECT_EQ(five_seconds.time_unit, TimeUnit::Milliseconds);
    // A tenth of 2^40 µs is about 1.1e11, far above the cap.
    EXPECT_EQ(fit_recording_time_scale(std::uint64_t{1} << 40).micros_per_div, 60'000'000.0) << "capped at 60 s";
}

}  // namespace
}  // namespace qv::app::view
