/*
 * Changes the time scale and the visible window, keeping the stored scale, its ladder index and
 * its unit in step. Zooming moves along the ladder of steps, while fitting and direct setting may
 * store a value between two steps. The window length comes from the stored scale, so a new scale
 * must be stored before the window start is clamped.
 */
#include "waveform/time_scale.h"

#include "capture/waveform_history.h"
#include "capture/waveform_view_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::waveform {
namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The index names the closest ladder step, which need not equal the stored value.
void store_scale(TimeScaleFields& f, double micros_per_div) {
    f.view.micros_per_div = micros_per_div;
    f.view.scale_index = nearest_time_div_step(micros_per_div);
}

}  // namespace

std::string_view time_scale_unit_name(capture::TimeScaleUnit unit) {
    switch (unit) {
        case capture::TimeScaleUnit::Microseconds: return "µs/div";
        case capture::TimeScaleUnit::Milliseconds: return "ms/div";
        case capture::TimeScaleUnit::Seconds: return "s/div";
        case capture::TimeScaleUnit::Minutes: return "min/div";
    }
    return "µs/div";
}

double time_scale_unit_factor_us(capture::TimeScaleUnit unit) {
    switch (unit) {
        case capture::TimeScaleUnit::Microseconds: return 1.0;
        case capture::TimeScaleUnit::Milliseconds: return 1'000.0;
        case capture::TimeScaleUnit::Seconds: return 1'000'000.0;
        case capture::TimeScaleUnit::Minutes: return 60'000'000.0;
    }
    return 1.0;
}

std::size_t nearest_time_div_step(double v) {
    std::size_t best = 0;
    // The strict comparison leaves a tie with the earlier step, and NaN ends at step 0.
    for (std::size_t i = 1; i < TIME_DIV_LADDER_US.size(); ++i)
        if (std::fabs(TIME_DIV_LADDER_US[i] - v) < std::fabs(TIME_DIV_LADDER_US[best] - v)) best = i;
    return best;
}

capture::TimeScaleUnit time_scale_unit_for(double us) {
    if (us >= 60'000'000.0) return capture::TimeScaleUnit::Minutes;
    if (us >= 1'000'000.0) return capture::TimeScaleUnit::Seconds;
    if (us >= 1'000.0) return capture::TimeScaleUnit::Milliseconds;
    return capture::TimeScaleUnit::Microseconds;
}

double TimeScaleFields::window_us() const { return kDivisions * view.micros_per_div; }

double TimeScaleFields::max_start_us() const {
    const double end = static_cast<double>(capture_end_us.value_or(0));
    // A recording of 10,000 µs with a 4,000 µs window may start at 6,000 at most; one shorter than
    // the window, or none, gives 0.
    return std::max(0.0, end - window_us());
}

void clamp_view_window(TimeScaleFields f, double wanted_start_us) {
    const double max_start = f.max_start_us();
    f.view.view_start_us = std::min(max_start, std::max(0.0, wanted_start_us));
    // Following comes on whenever the view ends up within 1 µs of the furthest start, which
    // includes a recording that fits entirely in the window.
    f.view.follow_tail = std::fabs(max_start - f.view.view_start_us) < 1.0;
}

void zoom_time_scale(TimeScaleFields f, bool zoom_in, double anchor) {
    const double cur = f.view.micros_per_div;
    // The end of the ladder is the target when no step lies beyond the current scale.
    double target = zoom_in ? TIME_DIV_LADDER_US.front() : TIME_DIV_LADDER_US.back();
    if (zoom_in) {
        // Searching from the large end finds the closest smaller step, which relies on the ladder
        // being in ascending order.
        for (auto it = TIME_DIV_LADDER_US.rbegin(); it != TIME_DIV_LADDER_US.rend(); ++it)
            if (*it < cur) {
                target = *it;
                break;
            }
    } else {
        for (const double step : TIME_DIV_LADDER_US)
            if (step > cur) {
                target = step;
                break;
            }
    }
    const double next = std::clamp(target, kMinMicrosPerDiv, kMaxMicrosPerDiv);
    // Already at the limit, so the window, the unit and the following state stay untouched.
    if (std::fabs(next - cur) < kEpsilon) return;
    store_scale(f, next);
    f.view.time_scale_unit = time_scale_unit_for(next);
    // NaN compares false both ways; it is no anchor at all, so it keeps the left edge.
    const double a = std::isnan(anchor) ? 0.0 : std::clamp(anchor, 0.0, 1.0);
    // Keeps the time under the anchor in place: a window shrinking from 10,000 to 5,000 µs around
    // anchor 0.5 moves its start 2,500 µs to the right. The clamp then uses the scale stored
    // above.
    clamp_view_window(f, f.view.view_start_us + kDivisions * cur * a - kDivisions * next * a);
}

void fit_time_scale(TimeScaleFields f) {
    // The whole recording is spread over the divisions, but never less than 1,000 µs; without a
    // recording the scale is 100 µs per division.
    double d = f.capture_end_us ? std::max(static_cast<double>(*f.capture_end_us), 1'000.0) / kDivisions : 100.0;
    d = std::clamp(d, kMinMicrosPerDiv, kMaxMicrosPerDiv);
    store_scale(f, d);
    f.view.time_scale_unit = time_scale_unit_for(d);
    f.view.view_start_us = 0.0;
    f.view.follow_tail = false;
}

void reset_time_scale(TimeScaleFields f) {
    store_scale(f, kDefaultMicrosPerDiv);
    f.view.time_scale_unit = capture::TimeScaleUnit::Milliseconds;
    const double end = static_cast<double>(f.capture_end_us.value_or(0));
    // Shows the last window of the recording at the default scale; follow_tail keeps its value.
    f.view.view_start_us = f.capture_end_us ? std::max(0.0, end - kDivisions * kDefaultMicrosPerDiv) : 0.0;
}

void set_micros_per_div(TimeScaleFields f, double micros_per_div) {
    // Replaced before the clamp, which would pass NaN through. The window start, the unit and
    // following are not changed here.
    const double v = std::isfinite(micros_per_div) ? micros_per_div : kDefaultMicrosPerDiv;
    store_scale(f, std::clamp(v, kMinMicrosPerDiv, kMaxMicrosPerDiv));
}

}  // namespace qv::waveform
