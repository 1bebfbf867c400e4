// Clear-all of the main waveform: every sample, segment, cursor and statistic goes; the device,
// its pins and Buses, the time scale, the row height and the trace switches stay.
#include "app/main_app.h"

#include "waveform/scan_history.h"

namespace qv::app {

void MainApp::clear_waveform_history() {
    if (capture.scan_running) stop_scan(waveform::kStoppedBeforeClearing, waveform::kStoppedBeforeClearing);
    forget_waveform();
    window.status_text = tr(waveform::kHistoryClearedNotice);
    log(LogLevel::Success, std::string(waveform::kClearedLogLine));
}

void MainApp::forget_waveform() {
    capture::WaveformHistory& store = *capture.history;
    const capture::TriggerEdge edge = store.view.trigger.edge;
    store.reset();
    store.view.trigger.edge = edge;
    capture.waveform_view.forget_samples();
    capture.decode_pins.clear();

    capture.capture_counters = backends::ScanStats{};
    capture.capture_counters.capacity = capture.scan_buffer_capacity;
    capture.capture_receive = CaptureReceiveStats{};
    capture.scan_running = false;
    capture.waveform_validation.reset();
    capture.waveform_source = "empty";
}

}  // namespace qv::app
