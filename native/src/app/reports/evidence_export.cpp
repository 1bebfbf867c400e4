// "Export Evidence": the waveform evidence report with the I/O demo analysis, written to a file
// the user chooses. The sample rows are streamed to the file, never built as one value tree.
#include "analysis/evidence/waveform_evidence.h"
#include "analysis/validation/proof_checks.h"
#include "app/reports/reports_controller.h"
#include "base/utf8.h"
#include "platform/save_dialog.h"
#include "reports/report_file.h"
#include "waveform/capture_status.h"

namespace qv::app {

namespace {

using activity::LogLevel;

// A null device gives false before its pins are read, so callers can pass the selected device
// without testing it first.
bool has_visible_digital_pin(const model::JtagDevice* device) {
    return device && !analysis::validation::select_digital_signals(device->pins).empty();
}

}  // namespace

// The conditions are tested before the dialog opens, so the user is not asked to name a file for
// an export that would be refused. Each refusal leaves one warning in the outcome and no
// validation.
ReportOutcome ReportsController::export_evidence(const ReportSources& sources) const {
    ReportOutcome outcome;
    if (waveform::retained_sample_count(sources.history) < 2) {
        outcome.log(LogLevel::Warning, "Evidence export requires at least two waveform samples.");
        return outcome;
    }
    if (!has_visible_digital_pin(sources.device)) {
        outcome.log(LogLevel::Warning, "Evidence export found no visible digital signals.");
        return outcome;
    }
    const auto path = platform::show_save_dialog({.filter_name = "Quellmar waveform evidence",
                                                  .extension = "json",
                                                  .start_folder = std::nullopt,
                                                  .proposed_name = "quellmar-waveform-evidence.json"});
    // A dismissed dialog yields no path; the outcome then stays empty and nothing is logged.
    if (path) export_evidence_to(sources, *path, outcome);
    return outcome;
}

// Repeats both checks on what was really read: the caller's count came from the history, while
// here the size is that of the collected samples. Failures are added to the caller's outcome
// rather than returned.
void ReportsController::export_evidence_to(const ReportSources& sources, const std::filesystem::path& path,
                                           ReportOutcome& outcome) const {
    namespace evidence = analysis::evidence;
    // Collecting can fail; the error text is then logged as a warning and no file is written.
    auto samples = sources.history.collect_complete();
    if (!samples) {
        outcome.log(LogLevel::Warning, "Waveform samples cannot be read: " + samples.error());
        return;
    }
    if (samples->size() < 2) {
        outcome.log(LogLevel::Warning, "Evidence export requires at least two waveform samples.");
        return;
    }
    if (!has_visible_digital_pin(sources.device)) {
        outcome.log(LogLevel::Warning, "Evidence export found no visible digital signals.");
        return;
    }
    evidence::EvidenceInputs in;
    in.device = sources.device;
    in.rows = *samples;
    in.source_label = sources.waveform_source;
    in.tck_hz = sources.tck_hz;
    in.adapter = sources.connected_adapter;
    in.chain = sources.chain;
    in.effective_samples_per_second = sources.counters.effective_samples_per_second;
    in.scan_running = sources.scan_running;
    in.log = sources.log;
    in.generated_at_unix_ms = report_clock_unix_ms();
    evidence::WaveformEvidence document = evidence::build_waveform_evidence(in);
    // Added after the build and before the write, so the streamed file includes it. It works on
    // the same samples as the evidence rows, which keeps both parts about one capture.
    document.members["qm_io_demo_analysis"] = io_demo_analysis_of(sources, *samples);

    // The lambda borrows the document, so the document must stay whole until the write returns;
    // its validation is moved out afterwards for that reason.
    auto written = reports::write_pretty_json_stream(
        path, [&document](base::json::JsonWriter& writer) { evidence::write_waveform_evidence(writer, document); });
    if (!written) {
        outcome.log(LogLevel::Error, written.error().text());
        return;
    }
    // Copied out before the next line moves the validation away, since both the log level and the
    // message still need it.
    const bool proven = document.validation.stable_le_1ms_hardware_claim;
    // Reached after a successful write. A failed one returns above with the validation unset, and
    // apply_report_outcome then leaves the waveform's stored validation as it was.
    outcome.validation = std::move(document.validation);
    outcome.log(proven ? LogLevel::Success : LogLevel::Info,
                "Exported waveform evidence to " + base::to_utf8_lossy(path.string()) + "; stable <=1 ms hardware proof " +
                    (proven ? "PROVEN" : "NOT PROVEN") + ".");
}

}  // namespace qv::app
