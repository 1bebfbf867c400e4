// The adapter connection: listing the cables, connecting the selected one and disconnecting it,
// with the status line, the log and the cable watch kept in step.
#include "app/adapters/adapters_controller.h"

#include "base/one_line_text.h"
#include "i18n/translate.h"

namespace qv::app {


Result<std::string, backends::ConnectError> AdaptersController::connect(std::uint32_t tck_hz, bool waveform_file_running) {
    // Runs before the refusal below, so even a refused attempt restarts the absence count of the
    // current cable.
    close_cable_watch();
    if (state_.connected_adapter) return err(backends::ConnectError(backends::ConnectErrorKind::AlreadyConnected));

    auto connected = backends::connect_adapter(state_, tck_hz);
    if (!connected.ok()) {
        // The status line gets a one-line clip, while chain_result and the log keep the full text.
        const std::string text = connected.error().message();
        services_.set_status_text(i18n::translate_fill(services_.chinese(), "JTAG connect failed: {error}", {{"error", base::clip_to_one_line(text)}}));
        state_.chain_result = text;
        services_.log(LogLevel::Error, text);
        return connected;
    }
    const std::string message = connected.value();
    // A Start Scan request left from earlier must not attach itself to the identification that may
    // start below.
    state_.scan_after_idcode_check = false;
    state_.chain_result.reset();
    services_.set_status_text(message);
    services_.log(LogLevel::Success, message);
    // Comes last because the check replaces the status text with its own. Its answer is dropped: a
    // read that cannot start is logged there, and the connect still counts as successful.
    if (state_.link && state_.link->reads_chain_when_connected()) check_physical_idcode(waveform_file_running);
    return connected;
}

Result<std::string, backends::DisconnectError> AdaptersController::disconnect() {
    auto result = backends::disconnect_adapter(state_);
    state_.scan_after_idcode_check = false;
    state_.chain_result.reset();
    services_.set_status_text(services_.tr("Disconnected"));
    services_.log(LogLevel::Warning, "USB adapter disconnected.");
    return result;
}

// During a chain read the link lives inside the job and state_.link is empty, so both have to be
// reset to let go of the connection.
void AdaptersController::on_exit() {
    state_.idcode_check_job.reset();
    state_.link.reset();
}

}  // namespace qv::app
