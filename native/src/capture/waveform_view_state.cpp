/*
 * Maps row heights to points and letters, and resets a waveform view in two groups of fields that
 * do not overlap, so neither reset implies the other.
 */
#include "capture/waveform_view_state.h"

namespace qv::capture {

float row_height_points(RowHeight height) {
    switch (height) {
        case RowHeight::Compact: return 22.0f;
        case RowHeight::Normal: return 32.0f;
        case RowHeight::Tall: return 46.0f;
    }
    // Reached when the value matches no enumerator, such as 3 cast to RowHeight.
    return 32.0f;
}

char row_height_letter(RowHeight height) {
    switch (height) {
        case RowHeight::Compact: return 'S';
        case RowHeight::Normal: return 'M';
        case RowHeight::Tall: return 'L';
    }
    return 'M';
}

void WaveformViewState::forget_window() {
    time_slots = {};
    view_start_us = 0.0;
    follow_tail = true;
    lane_scroll = 0.0f;
    // Signal, edge and state stay, so an armed trigger remains armed.
    trigger.last_level.reset();
    trigger.fired_time_us.reset();
}

void WaveformViewState::forget_samples() {
    armed_cursor.reset();
    zoom_drag_start_us.reset();
    zoom_drag_end_us.reset();
    wheel_zoom_accumulator = 0.0f;
    cache_failure_notice.reset();
}

}  // namespace qv::capture
