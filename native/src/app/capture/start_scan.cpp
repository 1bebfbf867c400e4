// Start Scan: the button that stops a running capture, or refuses, or asks for the physical
// IDCODE check that starts the capture when it matches.
#include "app/capture/capture_controller.h"

#include "app/capture/start_refusals.h"

namespace qv::app {

// A refusal here also replaces the chain result and is logged as an error, unlike the instruction
// refusals, which reach only the status text and a warning.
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
    const BusyOperations busy = this->busy(roads.waveform_file_running());
    // With a CPU operation running the capture is not stopped; the call falls through to
    // begin_scan_start, which refuses and names that operation.
    if (busy.capture_running && !busy.cpu_operation_running) {
        stop_scan(roads.selected_device(), "Boundary scan stopped.", "Boundary scan stopped.");
        return;
    }
    // The review prompt opens only when idle. While something runs, begin_scan_start gives the
    // busy refusal instead.
    if (!busy.any()) {
        const auto refused = sample_refusal(roads.selected_device());
        // Other instruction refusals are not handled here: begin_scan_start repeats the check and
        // reports them.
        if (refused && refused->kind == backends::CaptureStartErrorKind::SampleUnreviewed) {
            state_.scan_review_prompt = true;
            return;
        }
    }
    (void)begin_scan_start(roads);
}

Result<std::uint64_t, ScanStartRefusal> CaptureController::begin_scan_start(const CaptureRoads& roads) {
    using Kind = backends::CaptureStartErrorKind;
    const auto refuse = [](backends::CaptureStartError error) { return err(ScanStartRefusal(std::move(error))); };
    const BusyOperations busy = this->busy(roads.waveform_file_running());
    if (busy.cpu_operation_running || busy.any()) {
        // The CPU operation is named first when both reasons hold.
        const backends::CaptureStartError refused(busy.cpu_operation_running ? Kind::CpuValidationRunning : Kind::JtagBusy);
        services_.set_status_text(tr(refused.message()));
        services_.log(LogLevel::Warning, refused.message());
        return refuse(refused);
    }
    const model::JtagDevice& device = roads.selected_device();
    if (auto refused = sample_refusal(device)) {
        services_.set_status_text(tr(refused->message()));
        services_.log(LogLevel::Warning, refused->message());
        return refuse(*refused);
    }
    if (auto refused = refuse_unshiftable_register(device)) return refuse(*refused);
    if (!device.idcode) {
        // Without an IDCODE in the model there is nothing to compare the chip's answer with, so
        // the start ends before the physical check.
        const backends::CaptureStartError refused(Kind::NoIdcodeRegister, device.name);
        check_bsdl_idcode(err(refused.message()));
        return refuse(refused);
    }
    // Half of what scan_start_waiting tests; the other half is the job that check_physical_idcode
    // should leave behind.
    adapters_.set_scan_after_idcode_check(true);
    if (auto refused = check_physical_idcode(roads)) return err(ScanStartRefusal(std::move(*refused)));
    // The cable was taken after all: nothing is read, and no later read may start a capture.
    if (!scan_start_waiting()) {
        adapters_.set_scan_after_idcode_check(false);
        return refuse(Kind::JtagBusy);
    }
    // Counted only once the check is under way, so a start refused above uses up no number. The
    // caller can match this value against ScanStartEnd::attempt.
    return ++state_.scan_start_attempts;
}

bool CaptureController::scan_start_waiting() const {
    const AdaptersState& adapters = adapters_.state();
    return adapters.scan_after_idcode_check && adapters.idcode_check_job.has_value();
}

// Stamps the outcome with the current counter, so it belongs to the latest start that got a
// number. The stored IR lengths are dropped whether the capture started or was refused.
void CaptureController::end_scan_start(std::optional<ScanStartRefusal> refusal) {
    state_.start_ir_lengths.reset();
    state_.scan_start_end = ScanStartEnd{state_.scan_start_attempts, std::move(refusal)};
}

}  // namespace qv::app
