#pragma once
// Boundary-scan capture as the window runs it: start, the chain result, the intake of scans,
// the stop, and the selected device the capture reads.
// Each takes the application it acts on; the subsystem's state is its MainApp member.

#include "backends/backend_errors.h"
#include "backends/chain_report.h"
#include "backends/scan_batch.h"
#include "base/result.h"
#include "capture/software_trigger.h"
#include "model/jtag_device.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

class MainApp;

// Boundary-scan capture: start, chain result, intake, stop.
model::JtagDevice& selected_device(MainApp& app);
const model::JtagDevice& selected_device(const MainApp& app);
void start_scan(MainApp& app);
// Start Scan's check of the selected device's boundary register, before anything reaches the
// cable: a refusal goes to the status line, the log and the last JTAG error, and is returned.
std::optional<backends::CaptureStartError> refuse_unshiftable_register(MainApp& app);
void check_physical_idcode(MainApp& app);
bool check_bsdl_idcode(MainApp& app, const Result<backends::IdcodeComparison, std::string>& comparison);
void handle_chain_scan_result(MainApp& app);
std::optional<capture::TriggerHit> ingest_scans(MainApp& app, std::vector<backends::ScanRecord> scans);
void stop_scan(MainApp& app, std::string_view log_text, std::string_view display_text);
// A capture that was started but still waits for its chain's IDCODE check will not start; the
// check runs to its end and only reports. `text` goes to the status line and the log. False
// when no capture waits.
bool cancel_scan_start(MainApp& app, std::string_view text);
void interrupt_capture(MainApp& app, const backends::CaptureStopError& reason);
void poll_scan_session(MainApp& app);
void report_trigger_hit(MainApp& app, const capture::TriggerHit& hit);
// Starts the capture once the chain read has confirmed the target device.
void start_capture_after_chain_check(MainApp& app);
// Forgets the last capture's counters, stop reason and chain read (a new device or waveform).
void reset_scan_status(MainApp& app);

}  // namespace qv::app
