// The window's side of the adapter connection: listing the cables, connecting the selected one
// and disconnecting it, with the status line, the log and the cable watch kept in step.
#include "app/main_app.h"

#include "app/capture/capture_operations.h"
#include "app/cpu/cpu_controller.h"
#include "app/onboarding/onboarding_controller.h"
#include "base/one_line_text.h"
#include "i18n/translate.h"

namespace qv::app {

std::size_t refresh_adapters(MainApp& app) { return backends::refresh_adapters(app.adapters); }

namespace {

void reset_cable_watch(MainApp& app) { app.adapters.cable_watch = CableWatch{}; }

}  // namespace

Result<std::string, backends::ConnectError> connect_adapter(MainApp& app) {
    if (app.capture.waveform.source() == "generated-test") {
        const backends::ConnectError demo(backends::ConnectErrorKind::DemoWaveformShown);
        app.services().set_status_text(app.tr(demo.message()));
        app.onboarding().set_support_panel_open(true);
        return err(demo);
    }
    reset_cable_watch(app);
    if (app.adapters.connected_adapter) return err(backends::ConnectError(backends::ConnectErrorKind::AlreadyConnected));

    auto connected = backends::connect_adapter(app.adapters, app.capture.tck_hz);
    if (!connected.ok()) {
        const std::string text = connected.error().message();
        app.services().set_status_text(i18n::translate_fill(app.chinese(), "JTAG connect failed: {error}", {{"error", base::clip_to_one_line(text)}}));
        app.adapters.chain_result = text;
        app.services().log(LogLevel::Error, text);
        return connected;
    }
    const std::string message = connected.value();
    app.adapters.scan_after_idcode_check = false;
    app.adapters.chain_result.reset();
    app.services().set_status_text(message);
    app.services().log(LogLevel::Success, message);
    if (app.adapters.link && app.adapters.link->reads_chain_when_connected()) check_physical_idcode(app);
    return connected;
}

Result<std::string, backends::DisconnectError> disconnect_adapter(MainApp& app) {
    reset_cable_watch(app);
    if (!app.adapters.connected_adapter) return err(backends::DisconnectError(backends::DisconnectErrorKind::NotConnected));
    constexpr std::string_view kStopped = "Scan stopped before disconnect.";
    stop_scan(app, kStopped, kStopped);  // without a capture this only clears the running flags
    auto result = backends::disconnect_adapter(app.adapters);
    app.cpu().drop_profile();
    app.cpu().forget_attempts();
    app.adapters.scan_after_idcode_check = false;
    app.adapters.chain_result.reset();
    app.services().set_status_text(app.tr("Disconnected"));
    app.services().log(LogLevel::Warning, "USB adapter disconnected.");
    return result;
}

void close_adapter_connection(MainApp& app) {
    app.adapters.detach();
    app.cpu().drop_profile();
    app.cpu().forget_attempts();
}

}  // namespace qv::app
