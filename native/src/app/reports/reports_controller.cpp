/*
 * Runs a requested report and applies its status and log lines through the shared services,
 * handing the validation back to the caller. The I/O demo check lives here too: it reads the
 * history, analyses it and keeps the resulting document in the controller's state. The analysis
 * inputs are built from the gathered sources, so this code does not reach into the application
 * itself.
 */
#include "app/reports/reports_controller.h"

#include "analysis/evidence/report_header.h"
#include "analysis/io_demo/io_demo_analysis.h"
#include "app/view/device_page.h"

namespace qv::app {

nlohmann::json io_demo_analysis_of(const ReportSources& sources, std::span<const model::HistorySample> samples) {
    analysis::io_demo::IoDemoInputs in;
    in.scan_running = sources.scan_running;
    in.segments = sources.history.segments();
    in.acquisition = &sources.acquisition;
    // Points at a member of the acquisition record passed just above, so both pointers depend on
    // the same record staying alive.
    in.acquisition_model = &sources.acquisition.acquisition_model;
    in.device = sources.device;
    in.source_label = sources.waveform_source;
    in.samples = samples;
    in.adapter = sources.connected_adapter;
    in.chain = sources.chain;
    in.dropped_samples = sources.counters.dropped_samples;
    in.generated_at_unix_ms = report_clock_unix_ms();
    return analysis::io_demo::analyze_io_demo_capture(in);
}

// A report outside the listed cases would leave the outcome empty, and then nothing is applied and
// no validation is returned.
std::optional<analysis::validation::WaveformValidation> ReportsController::run(ReportRequest report, const ReportSources& sources) {
    ReportOutcome outcome;
    switch (report) {
        case ReportRequest::Validate: outcome = validate(sources); break;
        case ReportRequest::ExportEvidence: outcome = export_evidence(sources); break;
        case ReportRequest::ExportDiagnostics: outcome = export_diagnostics(sources); break;
        case ReportRequest::CheckIoDemo: outcome = check_io_demo(sources); break;
    }
    if (outcome.status_text) services_.set_status_text(std::move(*outcome.status_text));
    for (ReportLogLine& line : outcome.log_lines) activity::push_activity_log(services_.activity().activity_log, line.level, std::move(line.text));
    // The explicit move is needed because a member of a local is not moved automatically on
    // return.
    return std::move(outcome.validation);
}

std::uint64_t report_clock_unix_ms() { return analysis::evidence::unix_ms_of(std::chrono::system_clock::now()); }

ReportOutcome ReportsController::check_io_demo(const ReportSources& sources) {
    ReportOutcome outcome;
    // While a capture or CPU job runs, the empty outcome leaves the log and the kept document
    // untouched.
    if (!view::io_demo_check_enabled(sources.scan_running, sources.cpu_busy)) return outcome;
    auto samples = sources.history.collect_complete();
    // If the samples cannot be read, the analysis runs over an empty span, and its document still
    // replaces the kept one.
    nlohmann::json document = io_demo_analysis_of(sources, samples ? std::span<const model::HistorySample>(*samples)
                                                                   : std::span<const model::HistorySample>());
    outcome.log(activity::LogLevel::Info, view::io_demo_check_log_line(view::io_demo_status(document)));
    // The log line above is made first, because this move empties the local document.
    state_.io_demo_analysis = std::move(document);
    return outcome;
}

}  // namespace qv::app
