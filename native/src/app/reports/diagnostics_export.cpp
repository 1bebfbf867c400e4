// "Export Diagnostics" (Settings and the device manager): the hardware diagnostics report,
// written to a file the user chooses.
#include "analysis/validation/proof_checks.h"
#include "app/agent/agent_documents.h"
#include "app/agent/commands/terminal_status_document.h"
#include "app/main_app.h"
#include "app/reports/report_inputs.h"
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

reports::DiagnosticsTerminal diagnostics_terminal(const MainApp& app) {
    const TerminalState& t = app.terminal;
    return {.baud_rate = t.baud_rate,
            .connected = t.connected,
            .log_enabled = t.logging,
            .log_path = t.log_path ? std::optional<std::string>(base::to_utf8_lossy(t.log_path->string())) : std::nullopt,
            .macro_enabled = t.macro_enabled,
            .macro_running = agent_commands::terminal_macro_running(t),
            .selected_port = selected_terminal_port(app)};
}

}  // namespace

void MainApp::export_hardware_diagnostics() {
    const auto path = platform::show_save_dialog({.filter_name = "Quellmar diagnostics",
                                                  .extension = "json",
                                                  .start_folder = std::nullopt,
                                                  .proposed_name = "quellmar-hardware-diagnostics.json"});
    if (!path) return;
    export_hardware_diagnostics_to(*path);
}

void MainApp::export_hardware_diagnostics_to(const std::filesystem::path& path) {
    // A cache that cannot be read leaves the checks without samples; the report still goes out.
    std::vector<model::HistorySample> samples;
    if (auto collected = retained_validation_samples(*this)) samples = std::move(*collected);
    const model::JtagDevice* device = model.devices.empty() ? nullptr : &selected_device();
    std::optional<analysis::validation::WaveformValidation> result;
    if (samples.size() >= 2 && device)
        result = analysis::validation::evaluate_proof_checks(*device, samples, capture.waveform.source());

    reports::DiagnosticsInputs in;
    in.adapters = adapters.adapters;
    in.selected_adapter_index = adapters.selected_adapter;
    in.connected_adapter = adapters.connected_adapter ? &*adapters.connected_adapter : nullptr;
    in.actual_tck_hz = std::nullopt;  // the open connection does not report its applied TCK
    in.requested_tck_hz = capture.tck_hz;
    in.chain = adapters.chain_report ? &*adapters.chain_report : nullptr;
    in.tools = {.jtagconfig = tool_text(backends::tool_session::find_quartus_bin("jtagconfig")),
                .quartus_stp = tool_text(backends::tool_session::find_quartus_bin("quartus_stp")),
                .vivado = tool_text(backends::tool_session::find_vivado_launcher())};
    in.devices = model.devices;
    in.selected_device = device;
    in.scan_stats = capture.capture_counters;
    in.running = capture.scan_running;
    in.sample_count = waveform::retained_sample_count(capture.waveform.history());
    in.retained_validation_sample_count = samples.size();
    in.source = capture.waveform.source();
    in.validation = result ? &*result : nullptr;
    in.qm_io_demo_analysis = io_demo_analysis_of(*this, samples);
    in.terminal = diagnostics_terminal(*this);
    in.status_text = window.status_text;
    in.log = activity.activity_log.entries;
    in.generated_at_unix_ms = report_clock_unix_ms();

    auto written = reports::write_pretty_json_file(path, reports::hardware_diagnostics_json(in));
    if (!written) {
        log(LogLevel::Error, written.error().text());
        return;
    }
    if (result) capture.waveform_validation = std::move(*result);
    log(LogLevel::Success, "Exported native diagnostics to " + base::to_utf8_lossy(path.string()) + ".");
}

}  // namespace qv::app
