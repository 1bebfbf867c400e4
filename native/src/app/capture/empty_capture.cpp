/*
 * Clears the waveform, its view and the capture's counters and results in place.
 */
#include "app/capture/empty_capture.h"

namespace qv::app {

void empty_capture_history(CaptureState& capture) {
    capture::Waveform& shown = capture.waveform;
    // Read before the reset and written back after it, so the chosen trigger edge survives.
    const capture::TriggerEdge edge = shown.view().trigger.edge;
    shown.reset();
    shown.view().trigger.edge = edge;
    shown.view().forget_samples();
    capture.decode_pins.clear();

    capture.capture_counters = backends::ScanStats{};
    capture.capture_counters.capacity = capture.scan_buffer_capacity;
    capture.capture_receive = CaptureReceiveStats{};
    capture.scan_running = false;
    capture.waveform_validation.reset();
    capture.waveform.set_source("empty");
}

}  // namespace qv::app
