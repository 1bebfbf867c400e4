// The window's side of the adapter connection: listing the cables, connecting the selected one
// and disconnecting it, with the status line, the log and the cable watch kept in step.
#include "app/main_app.h"

#include "i18n/translate.h"
#include "backends/adapter_rules.h"

namespace qv::app {

std::size_t MainApp::refresh_adapters() { return backends::refresh_adapters(adapters); }

void MainApp::reset_cable_watch() { cable_watch = CableWatch{}; }

Result<std::string, std::string> MainApp::connect_adapter() {
    if (waveform_source == "generated-test") {
        constexpr std::string_view kDemo = "Exit Demo or clear the synthetic waveform before connecting hardware.";
        status_text = tr(kDemo);
        support_panel.open = true;
        return err(std::string(kDemo));
    }
    reset_cable_watch();
    if (adapters.connected_adapter) return err(std::string("A JTAG adapter is already connected."));

    backends::ConnectOutcome outcome = backends::connect_adapter(adapters, tck_hz);
    if (!outcome.result.ok()) {
        const std::string& text = outcome.result.error();
        status_text = i18n::translate_fill(chinese(), "JTAG connect failed: {error}",
                                     {{"error", backends::collapse_whitespace(text)}});
        chain_result = text;
        log(3, text);
        return err(text);
    }
    const std::string message = outcome.result.value();
    scan_after_idcode_check = false;
    chain_result.reset();
    status_text = message;
    log(1, message);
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
    scan_after_idcode_check = false;
    chain_result.reset();
    status_text = tr("Disconnected");
    log(2, "USB adapter disconnected.");
    return result;
}

}  // namespace qv::app