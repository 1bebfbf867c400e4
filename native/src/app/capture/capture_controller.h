#pragma once
// Boundary-scan capture: the settings, the main waveform, the scan session and its intake,
// Start Scan and the stop, the chain result that starts a capture, and the scan review. It
// owns their state and drives the adapters below it; what it needs from the rest of the
// application comes in as CaptureRoads for the one step.

#include "app/adapters/adapters_controller.h"
#include "app/adapters/busy_operations.h"
#include "app/capture/capture_roads.h"
#include "app/capture/capture_state.h"
#include "app/capture/scan_review.h"
#include "app/controller.h"
#include "app/shared_services.h"
#include "backends/backend_errors.h"
#include "backends/chain_report.h"
#include "backends/scan_batch.h"
#include "base/result.h"
#include "capture/software_trigger.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

class CaptureController final : public Controller {
public:
    CaptureController(SharedServices& services, AdaptersController& adapters) : services_(services), adapters_(adapters) {}

    const CaptureState& state() const { return state_; }
    // What the settings and the workspace edit in place.
    CaptureSettings& settings() { return state_.settings; }
    const CaptureSettings& settings() const { return state_.settings; }
    // The main tab's waveform; it shows the model's selected device.
    capture::Waveform& waveform() { return state_.waveform; }
    const capture::Waveform& waveform() const { return state_.waveform; }
    // The latest proof-check result; cleared whenever the samples or the pins change.
    const std::optional<analysis::validation::WaveformValidation>& waveform_validation() const { return state_.waveform_validation; }
    void set_waveform_validation(std::optional<analysis::validation::WaveformValidation> validation) {
        state_.waveform_validation = std::move(validation);
    }

    // The frame's phase: the scan intake, the cable watch, then the chain identification's result.
    void poll_frame(const CaptureRoads& roads);
    void poll_scan_session(const CaptureRoads& roads);
    void handle_chain_scan_result(const CaptureRoads& roads);

    // Busy, defined once: the cable lease refined by the capture's own state.
    BusyOperations busy(bool waveform_file_running) const;

    // The adapter connection as the window and the agent use it: connect refuses while the
    // demo waveform shows; disconnect stops a capture first.
    Result<std::string, backends::ConnectError> connect_adapter(const CaptureRoads& roads);
    Result<std::string, backends::DisconnectError> disconnect_adapter(const CaptureRoads& roads);
    void close_adapter_connection(const CaptureRoads& roads);

    // Direct TCK control: the connected link's clock as MHz text (nothing for tool-managed
    // cables), whether Apply TCK acts, and the apply itself, which programs the stored request
    // and logs the clock the adapter then runs.
    std::optional<std::string> connected_tck_mhz() const;
    bool tck_apply_enabled() const;
    void apply_tck();

    // Settings' Browse beside the BSDL folder: the folder chooser, and the chosen folder kept;
    // a cancelled chooser leaves the folder as it was.
    void choose_bsdl_folder();

    // The setup step the user has reached, from the adapters, the chain read and the device.
    backends::SetupProgress workflow_stage(const model::JtagDevice& device, bool pin_step_skipped) const;

    // The Start Scan button: stops a running capture, asks for the scan review of a SAMPLE
    // instruction read from a workspace, or begins a scan.
    void start_scan(const CaptureRoads& roads);
    // Start Scan up to the cable, for the button and for the agent's capture/start alike: the
    // checks of the busy cable and the selected device, then the chain read whose result starts
    // the capture (start_capture_after_chain_check). A refusal is shown as the window shows it
    // and returned; otherwise the attempt's number, whose end scan_start_end() gives once the
    // chain read has been judged.
    Result<std::uint64_t, ScanStartRefusal> begin_scan_start(const CaptureRoads& roads);
    std::uint64_t scan_start_attempts() const { return state_.scan_start_attempts; }
    // How the last Start Scan that reached the chain read ended.
    const std::optional<ScanStartEnd>& scan_start_end() const { return state_.scan_start_end; }
    // IR lengths for the next Start Scan only (the agent's ir_lengths); dropped when it ends.
    void set_start_ir_lengths(std::optional<std::vector<std::optional<std::uint32_t>>> lengths) {
        state_.start_ir_lengths = std::move(lengths);
    }
    // A Start Scan waits for its chain read.
    bool scan_start_waiting() const;
    // Start Scan's check of the device's boundary register, before anything reaches the cable:
    // a refusal goes to the status line, the log and the last JTAG error, and is returned.
    std::optional<backends::CaptureStartError> refuse_unshiftable_register(const model::JtagDevice& device);
    std::optional<backends::ChainReadError> check_physical_idcode(const CaptureRoads& roads) {
        return adapters_.check_physical_idcode(roads.waveform_file_running());
    }
    bool check_bsdl_idcode(const Result<backends::IdcodeComparison, std::string>& comparison);
    // Through a link that shifts the whole chain, the chain read last becomes aimed at the TAP
    // the model is, wherever it sits (the first one that matches; kept as it was when none does).
    void aim_chain_at(const model::JtagDevice& device);
    // Starts the capture once the chain read has confirmed the target device.
    void start_capture_after_chain_check(const CaptureRoads& roads);
    std::optional<capture::TriggerHit> ingest_scans(model::JtagDevice& device, std::vector<backends::ScanRecord> scans);
    void stop_scan(model::JtagDevice& device, std::string_view log_text, std::string_view display_text);
    // A capture that was started but still waits for its chain's IDCODE check will not start; the
    // check runs to its end and only reports. `text` goes to the status line and the log. False
    // when no capture waits.
    bool cancel_scan_start(std::string_view text);
    void interrupt_capture(model::JtagDevice& device, const backends::CaptureStopError& reason);
    void report_trigger_hit(model::JtagDevice& device, const capture::TriggerHit& hit);
    // Forgets the last capture's counters, stop reason and chain read (a new device or waveform).
    void reset_scan_status();
    // Empties the main waveform and the capture's counters (a new device, workspace or demo).
    void empty_history();

    // The scan review window is up: Start Scan waits for its answer.
    bool scan_review_prompt() const { return state_.scan_review_prompt; }
    // The review step of a frame while Start Scan waits for it: ends the wait when the selected
    // device needs no review; Continue releases the device and starts the scan; Cancel (or the
    // window's close button) ends the wait and scans nothing.
    void answer_scan_review(const CaptureRoads& roads, ScanReviewAnswer answer);

    // Stops the scan worker; its queued scans go with it and the link goes back.
    void on_exit() override;

private:
    // Tests set a condition up through this one door (tests/support/controller_state.h).
    friend struct ControllerStateAccess;

    void handle_cable_removed(const CaptureRoads& roads);
    void aim_report_at(backends::ChainScanReport& report, const model::JtagDevice& device) const;
    // Records how the Start Scan waiting for its chain read ended.
    void end_scan_start(std::optional<ScanStartRefusal> refusal);
    void report_worker_fault(const CaptureRoads& roads, const backends::CaptureStopError& fault);
    std::string tr(std::string_view english) const { return services_.tr(english); }

    SharedServices& services_;
    AdaptersController& adapters_;
    CaptureState state_;
};

}  // namespace qv::app
