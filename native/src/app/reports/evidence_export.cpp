// "Export Evidence": the waveform evidence report with the I/O demo analysis, written to a file
// the user chooses. The sample rows are streamed to the file, never built as one value tree.
#include "analysis/evidence/waveform_evidence.h"
#include "analysis/validation/proof_checks.h"
#include "app/main_app.h"
#include "app/reports/report_inputs.h"
#include "base/utf8.h"
#include "platform/save_dialog.h"
#include "reports/report_file.h"
#include "waveform/capture_status.h"

namespace qv::app {

namespace {

bool has_visible_digital_pin(const model::JtagDevice& device) {
    return !analysis::validation::select_digital_signals(device.pins).empty();
}

}  // namespace

void MainApp::export_waveform_evidence() {
    if (waveform::retained_sample_count(capture.waveform.history()) < 2) {
        log(LogLevel::Warning, "Evidence export requires at least two waveform samples.");
        return;
    }
    if (model.devices.empty() || !has_visible_digital_pin(selected_device())) {
        log(LogLevel::Warning, "Evidence export found no visible digital signals.");
        return;
    }
    const auto path = platform::show_save_dialog({.filter_name = "Quellmar waveform evidence",
                                                  .extension = "json",
                                                  .start_folder = std::nullopt,
                                                  .proposed_name = "quellmar-waveform-evidence.json"});
    if (!path) return;
    export_waveform_evidence_to(*path);
}

void MainApp::export_waveform_evidence_to(const std::filesystem::path& path) {
    namespace evidence = analysis::evidence;
    auto samples = retained_validation_samples(*this);
    if (!samples) {
        log(LogLevel::Warning, "Waveform samples cannot be read: " + samples.error());
        return;
    }
    if (samples->size() < 2) {
        log(LogLevel::Warning, "Evidence export requires at least two waveform samples.");
        return;
    }
    if (model.devices.empty() || !has_visible_digital_pin(selected_device())) {
        log(LogLevel::Warning, "Evidence export found no visible digital signals.");
        return;
    }
    evidence::EvidenceInputs in;
    in.device = &selected_device();
    in.rows = *samples;
    in.source_label = capture.waveform.source();
    in.tck_hz = capture.tck_hz;
    in.adapter = adapters.connected_adapter ? &*adapters.connected_adapter : nullptr;
    in.chain = adapters.chain_report ? &*adapters.chain_report : nullptr;
    in.effective_samples_per_second = capture.capture_counters.effective_samples_per_second;
    in.scan_running = capture.scan_running;
    in.log = activity.activity_log.entries;
    in.generated_at_unix_ms = report_clock_unix_ms();
    evidence::WaveformEvidence document = evidence::build_waveform_evidence(in);
    document.members["qm_io_demo_analysis"] = io_demo_analysis_of(*this, *samples);

    auto written = reports::write_pretty_json_stream(
        path, [&document](base::json::JsonWriter& writer) { evidence::write_waveform_evidence(writer, document); });
    if (!written) {
        log(LogLevel::Error, written.error().text());
        return;
    }
    const bool proven = document.validation.stable_le_1ms_hardware_claim;
    capture.waveform_validation = std::move(document.validation);
    log(proven ? LogLevel::Success : LogLevel::Info,
        "Exported waveform evidence to " + base::to_utf8_lossy(path.string()) + "; stable <=1 ms hardware proof " +
            (proven ? "PROVEN" : "NOT PROVEN") + ".");
}

}  // namespace qv::app
