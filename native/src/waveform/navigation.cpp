/*
 * Moves a waveform view through its recording, by steps, by the navigation track or by jumping a
 * cursor to a signal edge. Positions are view starts in microseconds, and each move of the view
 * also has to leave the follow flag right, because a following view is tied to the newest samples.
 * The track functions work as a pair: the geometry gives thumb and travel, and the pointer is then
 * mapped back to a start with the same values.
 */
#include "waveform/navigation.h"

#include "base/fixed_decimals.h"

#include "capture/change_word.h"
#include "capture/waveform_history.h"
#include "capture/waveform_view_state.h"

#include <algorithm>
#include <cmath>

namespace qv::waveform {

void step_view(TimeScaleFields f, double fraction_of_window) {
    // A negative fraction moves left. With a 1000 µs window, 0.8 asks for a start 800 µs later,
    // which the clamp then limits.
    clamp_view_window(f, f.view.view_start_us + fraction_of_window * f.window_us());
}

void view_home(TimeScaleFields f) {
    f.view.view_start_us = 0.0;
    f.view.follow_tail = false;
}

void view_end(TimeScaleFields f) {
    f.view.follow_tail = true;
    f.view.view_start_us = f.max_start_us();
}

TrackGeometry track_geometry(double track_width, double window_us, double total_us) {
    // The minimums keep the thumb easy to grab, and total_us is raised to 1 so an empty recording
    // does not divide by zero. A 400 point track with 1000 of 10000 µs in view gives a thumb of 40
    // and a travel of 360.
    const double p = std::max(track_width, 80.0);
    const double share = std::clamp(window_us / std::max(total_us, 1.0), 0.0, 1.0);
    const double thumb = std::min(p, std::max(24.0, p * share));
    return {thumb, std::max(p - thumb, 0.0)};
}

double track_start_at(const TrackGeometry& g, double pointer_x, double max_start_us) {
    // When the thumb fills the track there is nowhere to go, and dividing by the travel would
    // fail. Otherwise, with thumb 40 and travel 360, x = 200 gives (200 - 20) / 360 = 0.5, half
    // the largest start.
    if (g.travel <= 1.1920929e-7) return 0.0;
    return std::clamp((pointer_x - g.thumb / 2.0) / g.travel, 0.0, 1.0) * max_start_us;
}

std::optional<std::uint64_t> find_edge(std::span<const std::uint64_t> w, double reference_us, bool forward) {
    using capture::change_word_level;
    using capture::change_word_time;
    auto is_edge = [&](std::size_t i) { return i > 0 && change_word_level(w[i]) != change_word_level(w[i - 1]); };
    if (forward) {
        // The binary search needs the changes in ascending time order. Entries exactly at the
        // reference are passed over here and in the backward search, so repeated jumps from a
        // cursor on an edge move on instead of finding it again.
        auto i = static_cast<std::size_t>(std::partition_point(w.begin(), w.end(), [&](std::uint64_t x) {
                                              return static_cast<double>(change_word_time(x)) <= reference_us;
                                          }) - w.begin());
        for (; i < w.size(); ++i)
            if (is_edge(i)) return change_word_time(w[i]);
        return std::nullopt;
    }
    auto end = static_cast<std::size_t>(std::partition_point(w.begin(), w.end(), [&](std::uint64_t x) {
                                            return static_cast<double>(change_word_time(x)) < reference_us;
                                        }) - w.begin());
    // The test runs before the decrement, so i goes from end - 1 down to 1; index 0 has no
    // predecessor, and an end of 0 or 1 skips the body.
    for (std::size_t i = end; i-- > 1;)
        if (is_edge(i)) return change_word_time(w[i]);
    return std::nullopt;
}

bool jump_to_edge(TimeScaleFields f, std::span<const std::vector<std::uint64_t>> change_lists, bool forward) {
    const capture::WaveformViewState& v = f.view;
    const std::optional<std::size_t> pin = v.hover_pin ? v.hover_pin : f.view.trigger.signal;
    if (!pin || *pin >= change_lists.size()) return false;
    const std::size_t slot = capture::kMarkerA + std::min<std::size_t>(v.armed_cursor.value_or(0), capture::kMarkerC);
    // A reference into the view's slots, so the assignment below moves the cursor itself; the
    // search reference must be read before that.
    auto& cursor = f.view.time_slots[slot];
    const double window = f.window_us();
    const double reference = cursor            ? static_cast<double>(*cursor)
                             : v.hover_time_us ? *v.hover_time_us
                                               : f.view.view_start_us + window / 2.0;
    const auto edge = find_edge(change_lists[*pin], reference, forward);
    if (!edge) return false;
    cursor = *edge;
    const double t = static_cast<double>(*edge);
    // An edge already in view leaves the window alone. Otherwise a 1000 µs window is centred on an
    // edge at 5200 by starting at 4700, and following is switched off so the view can stay there.
    if (t < f.view.view_start_us || t > f.view.view_start_us + window) {
        f.view.view_start_us = std::min(f.max_start_us(), std::max(t - window / 2.0, 0.0));
        f.view.follow_tail = false;
    }
    return true;
}

std::string cursor_frequency_text(std::uint64_t distance_us) {
    // Two cursors at the same time have no frequency, and the division needs a nonzero distance. A
    // distance of 250 µs gives 4000 Hz, shown in kHz.
    if (distance_us == 0) return {};
    const double hz = 1'000'000.0 / static_cast<double>(distance_us);
    if (hz >= 1'000'000.0) return base::fixed_decimals(hz / 1'000'000.0, 3) + " MHz";
    if (hz >= 1'000.0) return base::fixed_decimals(hz / 1'000.0, 3) + " kHz";
    return base::fixed_decimals(hz, 3) + " Hz";
}

}  // namespace qv::waveform
