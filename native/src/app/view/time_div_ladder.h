#pragma once
// The 19-step time-per-division ladder of the waveform views and the fit of a whole
// recording into ten divisions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qv::app::view {

inline constexpr std::array<double, 19> TIME_DIV_LADDER_US = {
    100, 200, 500, 1'000, 2'000, 5'000, 10'000, 20'000, 50'000, 100'000,
    200'000, 500'000, 1'000'000, 2'000'000, 5'000'000, 10'000'000, 20'000'000, 30'000'000, 60'000'000};

// Index of the nearest ladder step; ties go to the lower step.
std::size_t nearest_time_div_step(double micros_per_div);

// The unit the time axis labels are written in (stored as its byte in workspaces).
enum class TimeUnit : std::uint8_t { Microseconds = 0, Milliseconds = 1, Seconds = 2, Minutes = 3 };

TimeUnit time_unit_for(double micros_per_div);

struct TimeScaleFit {
    double micros_per_div = 100.0;
    std::size_t scale_index = 0;
    TimeUnit time_unit = TimeUnit::Microseconds;
};
// The whole recording in ten divisions: 100 us/div without samples, else
// max(newest, 1000) / 10, at most 60 s per division.
TimeScaleFit fit_recording_time_scale(std::optional<std::uint64_t> newest_us);

}  // namespace qv::app::view