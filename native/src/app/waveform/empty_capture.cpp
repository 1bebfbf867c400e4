/*
 * Empties a capture in place: the history is reset with its trigger edge carried over, and the
 * counters, receive statistics, validation and source label return to their starting values.
 */
#include "app/waveform/empty_capture.h"

namespace qv::app {

void empty_capture_history(CaptureState& capture) {
    capture::WaveformHistory& store = *capture.history;
    const capture::TriggerEdge edge = store.view.trigger.edge;
    store.reset();
    store.view.trigger.edge = edge;
    capture.waveform_view.forget_samples();
    capture.decode_pins.clear();

    capture.capture_counters = backends::ScanStats{};
    // The buffer capacity is a setting, so it is put back into the fresh counters.
    capture.capture_counters.capacity = capture.scan_buffer_capacity;
    capture.capture_receive = CaptureReceiveStats{};
    capture.scan_running = false;
    capture.waveform_validation.reset();
    capture.waveform_source = "empty";
}

}  // namespace qv::app
