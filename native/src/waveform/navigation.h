#pragma once
// The view's moves through recorded time: the navigation strip's steps and track, the arrow,
// Home and End keys, and the N/P search for a pin's next or previous edge.

#include "waveform/time_scale.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::waveform {

// The window moved by a fraction of its width (strip: 0.8; arrows: 0.1, with Shift 0.8),
// clamped to the recording; following follows the right edge.
void step_view(TimeScaleFields f, double fraction_of_window);
void view_home(TimeScaleFields f);  // start 0, following off
void view_end(TimeScaleFields f);   // following on, at the newest samples

// The strip's track: thumb length and travel for a track `track_width` points wide.
struct TrackGeometry {
    double thumb = 0.0;
    double travel = 0.0;
};
TrackGeometry track_geometry(double track_width, double window_us, double total_us);
// The start that puts the thumb's centre under the pointer (x from the track's left edge).
double track_start_at(const TrackGeometry& g, double pointer_x, double max_start_us);

// The time of the first change after (forward) or the last change before the reference whose
// captured level differs from the change before it; the list's first change never counts.
std::optional<std::uint64_t> find_edge(std::span<const std::uint64_t> changes, double reference_us, bool forward);

// N and P: moves a cursor (the armed one, else A) to the next or previous edge of the hovered
// pin (else the trigger's pin), counted from that cursor, else the hovered time, else the
// window's middle. A cursor that lands outside the window brings the window to it, centred as
// far as the recording allows. Returns false when there was no pin or no such edge.
bool jump_to_edge(TimeScaleFields f, std::span<const std::vector<std::uint64_t>> change_lists, bool forward);

// The ruler's frequency line for two cursors d µs apart: "{:.3} MHz/kHz/Hz", empty when d = 0.
std::string cursor_frequency_text(std::uint64_t distance_us);

}  // namespace qv::waveform
