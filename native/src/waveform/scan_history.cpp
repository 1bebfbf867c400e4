/*
 * Formats one capture segment as a list row and moves the view to its start.
 */
#include "waveform/scan_history.h"

#include "waveform/text_format.h"

#include <algorithm>

namespace qv::waveform {

std::string scan_history_row_text(std::size_t number, const model::CaptureSegment& segment) {
    const std::string date =
        segment.started_unix_ms ? format_local_date_time(*segment.started_unix_ms) : std::string(kDateUnavailable);
    // A segment that ends before it starts shows a duration of 0 instead of a wrapped unsigned
    // value.
    const std::uint64_t duration = segment.end_us >= segment.start_us ? segment.end_us - segment.start_us : 0;
    return "Scan " + std::to_string(number) + "  " + date + "  start " +
           format_toolbar_time(static_cast<double>(segment.start_us)) + "  duration " +
           format_toolbar_time(static_cast<double>(duration));
}

void apply_scan_jump(TimeScaleFields f, const model::CaptureSegment& segment) {
    f.view.view_start_us = std::min(f.max_start_us(), static_cast<double>(segment.start_us));
    // Cleared directly, because clamp_view_window would turn following on for a start within 1 µs
    // of the furthest one.
    f.view.follow_tail = false;
}

}  // namespace qv::waveform
