// Start Scan: the button that stops a running capture, or refuses, or asks for the physical
// IDCODE check that starts the capture when it matches.
#include "app/main_app.h"

#include "app/capture/start_refusals.h"

namespace qv::app {

void MainApp::start_scan() {
    using Kind = backends::CaptureStartErrorKind;
    const BusyOperations busy = busy_operations_mask(*this);
    if (busy.cpu_operation_running) {
        window.status_text = tr(backends::CaptureStartError(Kind::CpuValidationRunning).message());
        return;
    }
    if (busy.capture_running) {
        stop_scan("Boundary scan stopped.", "Boundary scan stopped.");
        return;
    }
    if (busy.any()) {
        window.status_text = tr(backends::CaptureStartError(Kind::JtagBusy).message());
        return;
    }
    const model::JtagDevice& device = selected_device();
    if (auto refused = sample_refusal(device)) {
        if (refused->kind == Kind::SampleUnreviewed) {
            window.workspace_trust_prompt = true;
            return;
        }
        window.status_text = tr(refused->message());
        log(LogLevel::Warning, refused->message());
        return;
    }
    if (device.idcode) {
        adapters.scan_after_idcode_check = true;
        check_physical_idcode();
        return;
    }
    check_bsdl_idcode(err("BSDL " + device.name + " does not define a usable IDCODE_REGISTER; hardware scan is blocked."));
}

}  // namespace qv::app
