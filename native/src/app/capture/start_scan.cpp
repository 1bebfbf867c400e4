// Start Scan: the button that stops a running capture, or refuses, or asks for the physical
// IDCODE check that starts the capture when it matches.
#include "app/adapters/busy_operations.h"
#include "app/main_app.h"

#include "app/capture/capture_operations.h"
#include "app/capture/start_refusals.h"

namespace qv::app {

std::optional<backends::CaptureStartError> refuse_unshiftable_register(MainApp& app) {
    auto refused = register_refusal(app.model().selected_device());
    if (!refused) return std::nullopt;
    const std::string message = refused->message();
    app.services().set_status_text(message);
    app.adapters.chain_result = message;
    app.services().log(LogLevel::Error, message);
    return refused;
}

void start_scan(MainApp& app) {
    using Kind = backends::CaptureStartErrorKind;
    const BusyOperations busy = busy_operations_mask(app);
    if (busy.cpu_operation_running) {
        app.services().set_status_text(app.tr(backends::CaptureStartError(Kind::CpuValidationRunning).message()));
        return;
    }
    if (busy.capture_running) {
        stop_scan(app, "Boundary scan stopped.", "Boundary scan stopped.");
        return;
    }
    if (busy.any()) {
        app.services().set_status_text(app.tr(backends::CaptureStartError(Kind::JtagBusy).message()));
        return;
    }
    const model::JtagDevice& device = app.model().selected_device();
    if (auto refused = sample_refusal(device)) {
        if (refused->kind == Kind::SampleUnreviewed) {
            app.window().set_workspace_trust_prompt(true);
            return;
        }
        app.services().set_status_text(app.tr(refused->message()));
        app.services().log(LogLevel::Warning, refused->message());
        return;
    }
    if (refuse_unshiftable_register(app)) return;
    if (device.idcode) {
        app.adapters.scan_after_idcode_check = true;
        check_physical_idcode(app);
        return;
    }
    check_bsdl_idcode(app, err("BSDL " + device.name + " does not define a usable IDCODE_REGISTER; hardware scan is blocked."));
}

}  // namespace qv::app
