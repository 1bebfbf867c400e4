// The status and report documents of the live application: fill the snapshot records, then let
// the core builders write them.
#include "app/agent/agent_documents.h"

#include "app/adapters/busy_operations.h"
#include "app/agent/agent_operations.h"
#include "app/agent/commands/terminal_status_document.h"
#include "app/agent/report_work.h"
#include "app/capture/capture_operations.h"
#include "app/cpu/cpu_package_status.h"
#include "app/main_app.h"
#include "app/recording/recording_controller.h"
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

docs::WaveformStatus waveform_status(const CaptureState& capture) {
    const capture::WaveformHistory& history = capture.waveform.history();
    const std::uint64_t retained = waveform::retained_sample_count(history);
    return {.capture_source = capture.waveform.source(),
            .preserve_previous_scans = history.preserves_previous_scans(),
            .store_holds_samples = retained > 0,
            .recording_points = base::sat_mul(retained, history.watched_pins().size())};
}

std::optional<docs::LastWaveformSaveStatus> last_save(const RecordingController& files) {
    if (!files.last_save()) return std::nullopt;
    const LastWaveformSave& save = *files.last_save();
    if (save.outcome) return docs::LastWaveformSaveStatus{save.path, docs::SavedRecording{save.sample_count, save.outcome.value()}};
    return docs::LastWaveformSaveStatus{save.path, formats::save_failure_text(save.outcome.error())};
}

docs::BoardSessionStatus board_session_status(const board::de1::De1Session& session) {
    docs::BoardSessionStatus status;
    status.initialization_attempted = session.binding.has_value();
    status.initialized = session.confirmed;
    status.sequence = session.sequence;
    if (session.pending)
        status.pending = docs::BoardSessionStatus::Pending{
            .sequence = session.pending->sequence,
            .opcode = session.pending->opcode,
            .phase = session.unknown_after_launch ? docs::BoardPendingPhase::UnknownAfterLaunch
                                                  : docs::BoardPendingPhase::PreparedNotLaunched};
    return status;
}

}  // namespace

std::optional<std::string> selected_terminal_port(const MainApp& app) {
    const auto& index = app.terminal().form().selected_index;
    if (!index || *index >= app.terminal().state().ports.size()) return std::nullopt;
    return app.terminal().state().ports[*index];
}

docs::StatusSnapshot status_snapshot(const MainApp& app) {
    docs::StatusSnapshot s;
    s.adapter = {.connected = app.adapters().state().connected_adapter ? &*app.adapters().state().connected_adapter : nullptr,
                 .actual_tck_hz = app.adapters().state().connected_adapter ? app.adapters().state().actual_tck_hz : std::nullopt,
                 .requested_tck_hz = app.capture().settings().tck_hz};
    s.chain = app.adapters().state().chain_report ? &*app.adapters().state().chain_report : nullptr;
    s.cpu_package = cpu_package_status_json(app);
    s.board_session = board_session_status(app.board_control().session());
    s.last_jtag_error = app.adapters().state().chain_result;
    s.last_waveform_save = last_save(app.recording());
    s.log = &app.services().activity().activity_log;
    const BusyOperations busy = app.busy();
    s.operations = {.capture_running = busy.capture_running,
                    .chain_scan_running = busy.chain_scan_running,
                    .cpu_debug_read_running = app.cpu_debug().state().read.has_value(),
                    .cpu_operation_running = busy.cpu_operation_running,
                    .terminal_macro_running = agent_commands::terminal_macro_running(app.terminal().state())};
    if (!app.model.devices.empty()) s.selected_model = &selected_device(app);
    s.status_text = app.services().status_text();
    s.telemetry = telemetry(app.capture().state());
    s.terminal = agent_commands::terminal_run_status(app.terminal().state());
    s.waveform = waveform_status(app.capture().state());
    if (const auto& load = app.recording().load_job())
        s.waveform_load = docs::WaveformLoadStatus{load->path, load->percent, recording::load_target_name(load->target)};
    if (const auto& save = app.recording().save_job())
        s.waveform_save = docs::WaveformSaveStatus{save->path, save->percent};
    if (const auto& report = app.waveform_report().status())
        s.waveform_report = docs::WaveformReportStatus{report->message, report->metadata_path, report->png_path,
                                                       std::string(waveform_report_state_text(report->state)),
                                                       std::string(waveform_target_text(report->target))};
    return s;
}

docs::ReportSnapshot report_snapshot(const MainApp& app) {
    docs::ReportSnapshot r;
    r.generated_at_unix_ms = docs::unix_ms_at(std::chrono::system_clock::now());
    r.agent_bridge = {.installed = app.packages().installed(FeaturePackageId::AgentMcp),
                      .running = app.agent.running(),
                      .port = app.agent.bridge ? app.agent.bridge->port() : std::uint16_t{0}};
    r.jtag.detected = &app.adapters().state().adapters;
    r.jtag.selected = app.adapters().state().connected_adapter ? &*app.adapters().state().connected_adapter : nullptr;
    r.terminal = {.baud_rate = app.terminal().form().baud_rate,
                  .connected = app.terminal().state().connected,
                  .ports = &app.terminal().state().ports,
                  .selected_port = selected_terminal_port(app),
                  .workflow_status = std::string(macro_status_word(app.terminal().state().run.status))};
    r.log = &app.services().activity().activity_log;
    return r;
}

nlohmann::json agent_status_json(const MainApp& app) { return docs::status_document_json(status_snapshot(app)); }

nlohmann::json agent_report_json(const MainApp& app) { return *finish_report(take_report_work(app)); }

}  // namespace qv::app
