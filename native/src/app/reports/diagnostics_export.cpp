// "Export Diagnostics" (Settings and the device manager): the hardware diagnostics report,
// written to a file the user chooses.
#include "analysis/validation/proof_checks.h"
#include "app/reports/reports_controller.h"
#include "backends/tool_session/tool_location.h"
#include "base/utf8.h"
#include "platform/save_dialog.h"
#include "reports/hardware_diagnostics.h"
#include "reports/report_file.h"
#include "waveform/capture_status.h"

namespace qv::app {

namespace {

std::optional<std::string> tool_text(const Result<std::filesystem::path, std::string>& found) {
    if (!found) return std::nullopt;
    return base::to_utf8_lossy(found.value().string());
}

}  // namespace

ReportOutcome ReportsController::export_diagnostics(const ReportSources& sources) const {
    ReportOutcome outcome;
    const auto path = platform::show_save_dialog({.filter_name = "Quellmar diagnostics",
                                                  .extension = "json",
                                                  .start_folder = std::nullopt,
                                                  .proposed_name = "quellmar-hardware-diagnostics.json"});
    if (path) export_diagnostics_to(sources, *path, outcome);
    return outcome;
}

void ReportsController::export_diagnostics_to(const ReportSources& sources, const std::filesystem::path& path,
                                              ReportOutcome& outcome) const {
    // A cache that cannot be read leaves the checks without samples; the report still goes out.
    std::vector<model::HistorySample> samples;
    if (auto collected = sources.history.collect_complete()) samples = std::move(*collected);
    std::optional<analysis::validation::WaveformValidation> result;
    if (samples.size() >= 2 && sources.device)
        result = analysis::validation::evaluate_proof_checks(*sources.device, samples, sources.waveform_source);

    reports::DiagnosticsInputs in;
    in.adapters = sources.adapters;
    in.selected_adapter_index = sources.selected_adapter_index;
    in.connected_adapter = sources.connected_adapter;
    in.actual_tck_hz = sources.actual_tck_hz;
    in.requested_tck_hz = sources.tck_hz;
    in.chain = sources.chain;
    in.tools = {.jtagconfig = tool_text(backends::tool_session::find_quartus_bin("jtagconfig")),
                .quartus_stp = tool_text(backends::tool_session::find_quartus_bin("quartus_stp")),
                .vivado = tool_text(backends::tool_session::find_vivado_launcher())};
    in.devices = sources.devices;
    in.selected_device = sources.device;
    in.scan_stats = sources.counters;
    in.running = sources.scan_running;
    in.sample_count = waveform::retained_sample_count(sources.history);
    in.retained_validation_sample_count = samples.size();
    in.source = sources.waveform_source;
    in.validation = result ? &*result : nullptr;
    in.qm_io_demo_analysis = io_demo_analysis_of(sources, samples);
    in.terminal = sources.terminal;
    in.status_text = sources.status_text;
    in.log = sources.log;
    in.generated_at_unix_ms = report_clock_unix_ms();

    auto written = reports::write_pretty_json_file(path, reports::hardware_diagnostics_json(in));
    if (!written) {
        outcome.log(activity::LogLevel::Error, written.error().text());
        return;
    }
    outcome.validation = std::move(result);
    outcome.log(activity::LogLevel::Success, "Exported native diagnostics to " + base::to_utf8_lossy(path.string()) + ".");
}

}  // namespace qv::app
