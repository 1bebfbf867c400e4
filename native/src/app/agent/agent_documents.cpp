// The status and report documents of the live application: fill the snapshot records, then let
// the core builders write them.
#include "app/agent/agent_documents.h"

#include "app/agent/agent_controller.h"
#include "app/agent/commands/command_roads.h"
#include "app/agent/commands/terminal_status_document.h"
#include "app/agent/report_work.h"
#include "app/board_control/board_control_controller.h"
#include "app/cpu/cpu_controller.h"
#include "app/cpu/cpu_package_status.h"
#include "app/packages/packages_controller.h"
#include "app/capture/capture_controller.h"
#include "app/cpu_debug/cpu_debug_controller.h"
#include "app/model/model_controller.h"
#include "app/recording/recording_controller.h"
#include "app/terminal/terminal_controller.h"
#include "app/waveform/waveform_report_controller.h"
#include "base/saturating.h"
#include "base/utf8.h"
#include "formats/save_error.h"
#include "recording/load_job.h"
#include "waveform/capture_status.h"

#include <nlohmann/json.hpp>

namespace qv::app {

namespace docs = agent::documents;

namespace {

// Mixes two sources: the counts and rates come from the capture counters, while the sample
// interval is the configured setting, so it need not agree with the measured samples per second.
docs::TelemetryStatus telemetry(const CaptureState& capture) {
    const backends::ScanStats& counters = capture.capture_counters;
    return {.buffer_capacity = counters.capacity,
            .buffered_samples = counters.buffered_samples,
            .configured_sample_interval_us = capture.settings.sample_interval_us,
            .dropped_samples = counters.dropped_samples,
            .effective_samples_per_second = counters.effective_samples_per_second,
            .scans_per_second = counters.scans_per_second,
            .scans_total = counters.received};
}

// Both sample fields derive from one retained count, so they agree within a snapshot. Points are
// samples times watched pins: 1,000 retained samples of 8 pins give 8,000. The multiplication
// saturates, so a huge recording reports the largest value instead of wrapping to a small one.
docs::WaveformStatus waveform_status(const CaptureState& capture) {
    const capture::WaveformHistory& history = capture.waveform.history();
    const std::uint64_t retained = waveform::retained_sample_count(history);
    return {.capture_source = capture.waveform.source(),
            .preserve_previous_scans = history.preserves_previous_scans(),
            .store_holds_samples = retained > 0,
            .recording_points = base::sat_mul(retained, history.watched_pins().size())};
}

// Has three results: nothing when no save has been recorded, the path with the sample count and
// saved outcome after a success, and the path with a readable failure text after an error. The
// outcome is tested first because its value and its error are read on different branches.
std::optional<docs::LastWaveformSaveStatus> last_save(const RecordingController& files) {
    if (!files.last_save()) return std::nullopt;
    const LastWaveformSave& save = *files.last_save();
    if (save.outcome) return docs::LastWaveformSaveStatus{save.path, docs::SavedRecording{save.sample_count, save.outcome.value()}};
    return docs::LastWaveformSaveStatus{save.path, formats::save_failure_text(save.outcome.error())};
}

// A binding alone counts as an attempted initialization; only the session's confirmed flag makes
// it initialized. An agent can therefore see attempted true and initialized false together.
docs::BoardSessionStatus board_session_status(const board::de1::De1Session& session) {
    docs::BoardSessionStatus status;
    status.initialization_attempted = session.binding.has_value();
    status.initialized = session.confirmed;
    status.sequence = session.sequence;
    // The pending entry carries its own sequence number, separate from the session's. Its phase
    // tells an agent whether the operation was only prepared or was launched with an unknown
    // result. With nothing pending, the field stays empty.
    if (session.pending)
        status.pending = docs::BoardSessionStatus::Pending{
            .sequence = session.pending->sequence,
            .opcode = session.pending->opcode,
            .phase = session.unknown_after_launch ? docs::BoardPendingPhase::UnknownAfterLaunch
                                                  : docs::BoardPendingPhase::PreparedNotLaunched};
    return status;
}

}  // namespace

// The stored index is checked against the present port list, since the two are held separately.
// With two ports, index 1 names the second port, while index 2 gives nothing instead of reading
// past the end.
std::optional<std::string> selected_terminal_port(const TerminalController& terminal) {
    const auto& index = terminal.form().selected_index;
    if (!index || *index >= terminal.state().ports.size()) return std::nullopt;
    return terminal.state().ports[*index];
}

// Fills one record from the controllers behind the command targets. The adapter, chain, log and
// selected model go in as pointers to live state, so the snapshot must be turned into a document
// before any of that state changes; status_json does so within one expression.
docs::StatusSnapshot AgentController::status_snapshot() const {
    const AdaptersState& adapters = targets_.adapters.state();
    const CaptureState& capture = targets_.capture.state();
    const TerminalController& terminal = targets_.terminal;
    docs::StatusSnapshot s;
    // The actual clock is reported only with a connected adapter, so a stored value is not shown
    // for an adapter that is gone. The requested clock comes from the capture settings and is
    // filled in either way.
    s.adapter = {.connected = adapters.connected_adapter ? &*adapters.connected_adapter : nullptr,
                 .actual_tck_hz = adapters.connected_adapter ? adapters.actual_tck_hz : std::nullopt,
                 .requested_tck_hz = capture.settings.tck_hz};
    s.chain = adapters.chain_report ? &*adapters.chain_report : nullptr;
    s.cpu_package = cpu_package_status_json(targets_.cpu, targets_.packages.installed(FeaturePackageId::CpuBoundaryIo));
    s.board_session = board_session_status(targets_.board_control.session());
    s.last_jtag_error = adapters.chain_result;
    s.last_waveform_save = last_save(targets_.recording);
    s.log = &services_.activity().activity_log;
    const BusyOperations busy = agent_commands::busy_operations(targets_);
    s.operations = {.capture_running = busy.capture_running,
                    .chain_scan_running = busy.chain_scan_running,
                    .cpu_debug_read_running = targets_.cpu_debug.state().read.has_value(),
                    .cpu_operation_running = busy.cpu_operation_running,
                    .terminal_macro_running = agent_commands::terminal_macro_running(terminal.state())};
    // The selected device is asked for only when the model list has entries; otherwise the pointer
    // keeps its default.
    if (!targets_.model.devices().empty()) s.selected_model = &targets_.model.selected_device();
    s.status_text = services_.status_text();
    s.telemetry = telemetry(capture);
    s.terminal = agent_commands::terminal_run_status(terminal.state());
    s.waveform = waveform_status(capture);
    // The load, save and report entries are filled only while their controller holds such a job or
    // status; otherwise they stay empty. Their paths and percentages describe the moment of the
    // snapshot.
    if (const auto& load = targets_.recording.load_job())
        s.waveform_load = docs::WaveformLoadStatus{load->path, load->percent, recording::load_target_name(load->target)};
    if (const auto& save = targets_.recording.save_job())
        s.waveform_save = docs::WaveformSaveStatus{save->path, save->percent};
    if (const auto& report = targets_.waveform_report.status())
        s.waveform_report = docs::WaveformReportStatus{report->message, report->metadata_path, report->png_path,
                                                       std::string(waveform_report_state_text(report->state)),
                                                       std::string(waveform_target_text(report->target))};
    return s;
}

// Like the status snapshot, this lends pointers to the adapter list, the connected adapter, the
// port list and the log. They must stay unchanged for as long as the result is read.
docs::ReportSnapshot AgentController::report_snapshot() const {
    const AdaptersState& adapters = targets_.adapters.state();
    const TerminalController& terminal = targets_.terminal;
    docs::ReportSnapshot r;
    r.generated_at_unix_ms = docs::unix_ms_at(std::chrono::system_clock::now());
    // Port 0 means that no bridge object exists. The running flag comes from the agent state, so
    // both are read in the same call.
    r.agent_bridge = {.installed = package_installed(),
                      .running = state_.running(),
                      .port = state_.bridge ? state_.bridge->port() : std::uint16_t{0}};
    r.jtag.detected = &adapters.adapters;
    r.jtag.selected = adapters.connected_adapter ? &*adapters.connected_adapter : nullptr;
    // The selected port goes through the bounds check above, so an index outside the port list
    // yields no port name here.
    r.terminal = {.baud_rate = terminal.form().baud_rate,
                  .connected = terminal.state().connected,
                  .ports = &terminal.state().ports,
                  .selected_port = selected_terminal_port(terminal),
                  .workflow_status = std::string(macro_status_word(terminal.state().run.status))};
    r.log = &services_.activity().activity_log;
    return r;
}

nlohmann::json AgentController::status_json() const { return docs::status_document_json(status_snapshot()); }

// Takes the work and finishes it in the same call, so the caller waits for the whole report.
nlohmann::json AgentController::report_json() const { return *finish_report(take_report_work()); }

}  // namespace qv::app
