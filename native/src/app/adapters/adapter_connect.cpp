// The window's side of the adapter connection: listing the cables, connecting the selected one
// and disconnecting it, with the status line, the log and the cable watch kept in step.
#include "app/main_app.h"

#include "i18n/translate.h"
#include "base/one_line_text.h"

namespace qv::app {

std::size_t MainApp::refresh_adapters() { return backends::refresh_adapters(adapters); }

void MainApp::reset_cable_watch() { adapters.cable_watch = CableWatch{}; }

Result<std::string, std::string> MainApp::connect_adapter() {
    if (capture.waveform_source == "generated-test") {
        constexpr std::string_view kDemo = "Exit Demo or clear the synthetic waveform before connecting hardware.";
        window.status_text = tr(kDemo);
        onboarding.support_panel.open = true;
        return err(std::string(kDemo));
    }
    reset_cable_watch();
    if (adapters.connected_adapter) return err(std::string("A JTAG adapter is already connected."));

    backends::ConnectOutcome outcome = backends::connect_adapter(adapters, capture.tck_hz);
    if (!outcome.result.ok()) {
        const std::string& text = outcome.result.error();
        window.status_text = i18n::translate_fill(chinese(), "JTAG connect failed: {error}",
                                     {{"error", base::clip_to_one_line(text)}});
        adapters.chain_result = text;
        log(LogLevel::Error, text);
        return err(text);
    }
    const std::string message = outcome.result.value();
    adapters.scan_after_idcode_check = false;
    adapters.chain_result.reset();
    window.status_text = message;
    log(LogLevel::Success, message);
    // A USB-Blaster's chain is read at once, so the toolbar knows the target before Start Scan.
    if (outcome.start_idcode_check) check_physical_idcode();
    return message;
}

Result<std::string, std::string> MainApp::disconnect_adapter() {
    reset_cable_watch();
    if (!adapters.connected_adapter) return err(std::string("No JTAG adapter is connected."));
    constexpr std::string_view kStopped = "Scan stopped before disconnect.";
    stop_scan(kStopped, kStopped);  // without a capture this only clears the running flags
    auto result = backends::disconnect_adapter(adapters);
    adapters.scan_after_idcode_check = false;
    adapters.chain_result.reset();
    window.status_text = tr("Disconnected");
    log(LogLevel::Warning, "USB adapter disconnected.");
    return result;
}

}  // namespace qv::app