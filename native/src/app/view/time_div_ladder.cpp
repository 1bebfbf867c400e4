/*
 * Chooses the time per division for a recording, then derives both the nearest ladder index and
 * the axis unit from that one value.
 */
#include "app/view/time_div_ladder.h"

#include <algorithm>
#include <cmath>

namespace qv::app::view {

std::size_t nearest_time_div_step(double v) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < TIME_DIV_LADDER_US.size(); ++i)
        if (std::fabs(TIME_DIV_LADDER_US[i] - v) < std::fabs(TIME_DIV_LADDER_US[best] - v)) best = i;
    return best;
}

TimeUnit time_unit_for(double us) {
    if (us >= 60'000'000.0) return TimeUnit::Minutes;
    if (us >= 1'000'000.0) return TimeUnit::Seconds;
    if (us >= 1'000.0) return TimeUnit::Milliseconds;
    return TimeUnit::Microseconds;
}

TimeScaleFit fit_recording_time_scale(std::optional<std::uint64_t> newest_us) {
    TimeScaleFit fit;
    // A newest time of 5,000,000 us gives 500,000 us per division, index 11 and milliseconds; the
    // value itself is not snapped to the ladder.
    if (newest_us) fit.micros_per_div = std::min(std::max(static_cast<double>(*newest_us), 1000.0) / 10.0, 60'000'000.0);
    fit.scale_index = nearest_time_div_step(fit.micros_per_div);
    fit.time_unit = time_unit_for(fit.micros_per_div);
    return fit;
}

}  // namespace qv::app::view
