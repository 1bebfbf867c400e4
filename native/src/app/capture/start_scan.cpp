// Start Scan: the button that stops a running capture, or refuses, or asks for the physical
// IDCODE check that starts the capture when it matches.
#include "app/capture/capture_controller.h"

#include "app/capture/start_refusals.h"

namespace qv::app {

std::optional<backends::CaptureStartError> CaptureController::refuse_unshiftable_register(const model::JtagDevice& device) {
    auto refused = register_refusal(device);
    if (!refused) return std::nullopt;
    const std::string message = refused->message();
    services_.set_status_text(message);
    adapters_.set_chain_result(message);
    services_.log(LogLevel::Error, message);
    return refused;
}

void CaptureController::start_scan(const CaptureRoads& roads) {
    using Kind = backends::CaptureStartErrorKind;
    const BusyOperations busy = this->busy(roads.waveform_file_running());
    if (busy.cpu_operation_running) {
        services_.set_status_text(tr(backends::CaptureStartError(Kind::CpuValidationRunning).message()));
        return;
    }
    if (busy.capture_running) {
        stop_scan(roads.selected_device(), "Boundary scan stopped.", "Boundary scan stopped.");
        return;
    }
    if (busy.any()) {
        services_.set_status_text(tr(backends::CaptureStartError(Kind::JtagBusy).message()));
        return;
    }
    const model::JtagDevice& device = roads.selected_device();
    if (auto refused = sample_refusal(device)) {
        if (refused->kind == Kind::SampleUnreviewed) {
            state_.scan_review_prompt = true;
            return;
        }
        services_.set_status_text(tr(refused->message()));
        services_.log(LogLevel::Warning, refused->message());
        return;
    }
    if (refuse_unshiftable_register(device)) return;
    if (device.idcode) {
        adapters_.set_scan_after_idcode_check(true);
        check_physical_idcode(roads);
        return;
    }
    check_bsdl_idcode(err("BSDL " + device.name + " does not define a usable IDCODE_REGISTER; hardware scan is blocked."));
}

}  // namespace qv::app
