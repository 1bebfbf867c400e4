/*
 * Connects the window to its reports in three steps: gather the sources, run one report, apply
 * what it found. The reports return their findings in a ReportOutcome, and apply_report_outcome is
 * where those reach the status line, the activity log and the capture's validation. The sources
 * refer to live application state, so they are gathered anew for each report and dropped right
 * after.
 */
#include "app/reports/report_roads.h"

#include "app/adapters/busy_operations.h"
#include "app/agent/agent_documents.h"
#include "app/agent/commands/terminal_status_document.h"
#include "app/capture/capture_operations.h"
#include "app/main_app.h"
#include "base/utf8.h"

namespace qv::app {
namespace {

// The log path is converted to UTF-8 text here and stays empty when the terminal has none, so the
// report needs no path handling of its own.
reports::DiagnosticsTerminal diagnostics_terminal(const MainApp& app) {
    const TerminalState& t = app.terminal().state();
    return {.baud_rate = t.form.baud_rate,
            .connected = t.connected,
            .log_enabled = t.logging,
            .log_path = t.log_path ? std::optional<std::string>(base::to_utf8_lossy(t.log_path->string())) : std::nullopt,
            .macro_enabled = t.form.macro_enabled,
            .macro_running = agent_commands::terminal_macro_running(t),
            .selected_port = selected_terminal_port(app)};
}

}  // namespace

// The result borrows the history, counters, acquisition record and log instead of copying them, so
// use it at once and before the application changes. With no devices the selected device is null,
// and with no connected adapter the actual clock is left empty even if the adapter state still
// holds one.
ReportSources report_sources(const MainApp& app) {
    const CaptureState& capture = app.capture().state();
    const AdaptersState& adapters = app.adapters().state();
    const BusyOperations busy = app.busy();
    return {.history = capture.waveform.history(),
            .waveform_source = capture.waveform.source(),
            .scan_running = busy.capture_running,
            .tck_hz = capture.settings.tck_hz,
            .counters = capture.capture_counters,
            .acquisition = capture.acquisition,
            .devices = app.model.devices,
            .device = app.model.devices.empty() ? nullptr : &selected_device(app),
            .adapters = adapters.adapters,
            .selected_adapter_index = adapters.selected_adapter,
            .connected_adapter = adapters.connected_adapter ? &*adapters.connected_adapter : nullptr,
            .actual_tck_hz = adapters.connected_adapter ? adapters.actual_tck_hz : std::nullopt,
            .chain = adapters.chain_report ? &*adapters.chain_report : nullptr,
            .terminal = diagnostics_terminal(app),
            .status_text = app.services().status_text(),
            .log = app.services().activity().activity_log.entries,
            .cpu_busy = busy.cpu_operation_running,
            .chinese = app.chinese()};
}

// Takes the outcome by value so its strings can be moved out. Absent parts change nothing: an
// outcome without a status text keeps the current status line, and one without a validation keeps
// the previous validation.
void apply_report_outcome(MainApp& app, ReportOutcome outcome) {
    if (outcome.status_text) app.services().set_status_text(std::move(*outcome.status_text));
    for (ReportLogLine& line : outcome.log_lines)
        activity::push_activity_log(app.services().activity().activity_log, line.level, std::move(line.text));
    if (outcome.validation) app.capture().set_waveform_validation(std::move(outcome.validation));
}

// The report has finished before its outcome is applied. That order matters because applying
// changes the status text and the log that the sources view.
void validate_current_waveform(MainApp& app) { apply_report_outcome(app, app.reports().validate(report_sources(app))); }

void export_waveform_evidence(MainApp& app) { apply_report_outcome(app, app.reports().export_evidence(report_sources(app))); }

void export_hardware_diagnostics(MainApp& app) {
    apply_report_outcome(app, app.reports().export_diagnostics(report_sources(app)));
}

void check_io_demo_capture(MainApp& app) { apply_report_outcome(app, app.reports().check_io_demo(report_sources(app))); }

}  // namespace qv::app
