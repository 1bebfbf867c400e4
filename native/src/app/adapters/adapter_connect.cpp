// The window's side of the adapter connection: listing the cables, connecting the selected one
// and disconnecting it, with the status line, the log and the cable watch kept in step.
#include "app/main_app.h"

#include "base/one_line_text.h"
#include "i18n/translate.h"

namespace qv::app {

std::size_t MainApp::refresh_adapters() { return backends::refresh_adapters(adapters); }

void MainApp::reset_cable_watch() { adapters.cable_watch = CableWatch{}; }

Result<std::string, backends::ConnectError> MainApp::connect_adapter() {
    if (capture.waveform.source() == "generated-test") {
        const backends::ConnectError demo(backends::ConnectErrorKind::DemoWaveformShown);
        window.status_text = tr(demo.message());
        onboarding.support_panel.open = true;
        return err(demo);
    }
    reset_cable_watch();
    if (adapters.connected_adapter) return err(backends::ConnectError(backends::ConnectErrorKind::AlreadyConnected));

    auto connected = backends::connect_adapter(adapters, capture.tck_hz);
    if (!connected.ok()) {
        const std::string text = connected.error().message();
        window.status_text = i18n::translate_fill(chinese(), "JTAG connect failed: {error}", {{"error", base::clip_to_one_line(text)}});
        adapters.chain_result = text;
        log(LogLevel::Error, text);
        return connected;
    }
    const std::string message = connected.value();
    adapters.scan_after_idcode_check = false;
    adapters.chain_result.reset();
    window.status_text = message;
    log(LogLevel::Success, message);
    if (adapters.link && adapters.link->reads_chain_when_connected()) check_physical_idcode();
    return connected;
}

Result<std::string, backends::DisconnectError> MainApp::disconnect_adapter() {
    reset_cable_watch();
    if (!adapters.connected_adapter) return err(backends::DisconnectError(backends::DisconnectErrorKind::NotConnected));
    constexpr std::string_view kStopped = "Scan stopped before disconnect.";
    stop_scan(kStopped, kStopped);  // without a capture this only clears the running flags
    auto result = backends::disconnect_adapter(adapters);
    adapters.scan_after_idcode_check = false;
    adapters.chain_result.reset();
    window.status_text = tr("Disconnected");
    log(LogLevel::Warning, "USB adapter disconnected.");
    return result;
}

void MainApp::close_adapter_connection() { adapters.detach(); }

}  // namespace qv::app
