// The adapter connection as the window and the agent use it: connect is refused while the demo
// waveform shows, disconnect and a pulled cable stop the capture first, and the CPU package hears
// that the connection went.
#include "app/capture/capture_controller.h"

namespace qv::app {

Result<std::string, backends::ConnectError> CaptureController::connect_adapter(const CaptureRoads& roads) {
    if (state_.waveform.source() == "generated-test") {
        const backends::ConnectError demo(backends::ConnectErrorKind::DemoWaveformShown);
        services_.set_status_text(tr(demo.message()));
        roads.open_support_panel();
        return err(demo);
    }
    return adapters_.connect(state_.settings.tck_hz, roads.waveform_file_running());
}

Result<std::string, backends::DisconnectError> CaptureController::disconnect_adapter(const CaptureRoads& roads) {
    adapters_.close_cable_watch();
    if (!adapters_.state().connected_adapter) return err(backends::DisconnectError(backends::DisconnectErrorKind::NotConnected));
    constexpr std::string_view kStopped = "Scan stopped before disconnect.";
    stop_scan(roads.selected_device(), kStopped, kStopped);  // without a capture this only clears the running flags
    auto result = adapters_.disconnect();
    roads.adapter_connection_closed();
    return result;
}

void CaptureController::close_adapter_connection(const CaptureRoads& roads) {
    adapters_.close_connection();
    roads.adapter_connection_closed();
}

void CaptureController::handle_cable_removed(const CaptureRoads& roads) {
    const std::string removed = backends::CaptureStopError(backends::CaptureStopErrorKind::CableRemoved).message();
    adapters_.set_chain_result(removed);
    if (state_.scan_session) record_stop_status(state_.stop_status, removed);
    stop_scan(roads.selected_device(), removed, removed);
    close_adapter_connection(roads);
    services_.set_status_text(tr(removed));
    services_.log(LogLevel::Error, removed);
}

void CaptureController::poll_frame(const CaptureRoads& roads) {
    poll_scan_session(roads);
    if (adapters_.watch_usb_cable()) handle_cable_removed(roads);
    handle_chain_scan_result(roads);
}

BusyOperations CaptureController::busy(bool waveform_file_running) const {
    return busy_operations(adapters_.cable_holder(),
                           {.worker_running = state_.scan_running, .session_open = state_.scan_session.has_value()},
                           waveform_file_running);
}

}  // namespace qv::app
