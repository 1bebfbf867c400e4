#pragma once
// The time scale of a waveform view: a window of exactly ten divisions, a time per division
// on or near the 19-step ladder, the unit the value is shown in, and following of the newest
// sample. Every change of the window goes through clamp_view_window.

#include "capture/waveform_view_state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::waveform {

inline constexpr std::array<double, 19> TIME_DIV_LADDER_US = {
    100, 200, 500, 1'000, 2'000, 5'000, 10'000, 20'000, 50'000, 100'000,
    200'000, 500'000, 1'000'000, 2'000'000, 5'000'000, 10'000'000, 20'000'000, 30'000'000, 60'000'000};
inline constexpr double kMinMicrosPerDiv = 100.0;
inline constexpr double kMaxMicrosPerDiv = 60'000'000.0;
inline constexpr double kDivisions = 10.0;
inline constexpr double kDefaultMicrosPerDiv = 10'000.0;

// "µs/div", "ms/div", "s/div", "min/div": shown as they stand in every language.
std::string_view time_scale_unit_name(capture::TimeScaleUnit unit);
double time_scale_unit_factor_us(capture::TimeScaleUnit unit);

// Index of the nearest ladder step; a tie, an infinite value and NaN go to the lower step.
std::size_t nearest_time_div_step(double micros_per_div);
capture::TimeScaleUnit time_scale_unit_for(double micros_per_div);

// The fields of one waveform record that the time scale reads and writes: the view's window,
// and the ladder step and unit it is shown with.
struct TimeScaleFields {
    capture::WaveformViewState& view;
    std::optional<std::uint64_t> capture_end_us;  // newest stored sample; none counts as 0

    double window_us() const;
    double max_start_us() const;  // max(0, end − window)
};

// view_start = min(max_start, max(0, wanted)); following is on exactly when the right edge
// ends within 1 µs of the newest sample.
void clamp_view_window(TimeScaleFields f, double wanted_start_us);
// One ladder step around the anchor (0 left edge .. 1 right edge), whose time stays in place.
void zoom_time_scale(TimeScaleFields f, bool zoom_in, double anchor);
// The whole recording from time 0 (1 ms at least, 600 s at most); stops following.
void fit_time_scale(TimeScaleFields f);
// Back to 10 ms/div at the newest samples; following keeps its value.
void reset_time_scale(TimeScaleFields f);
// A time per division from outside (the Time/div entry, a workspace): clamped to the ladder's
// range, the step follows, the unit is left to the caller.
void set_micros_per_div(TimeScaleFields f, double micros_per_div);

}  // namespace qv::waveform
