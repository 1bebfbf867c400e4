/*
 * Builds the agent's report in two steps linked by a ReportWork value. take_report_work reads the
 * controllers, writes the base document and gathers what the analyses need; finish_report consumes
 * that value, reads the samples and adds the analyses and vendor tool paths to the same JSON.
 * Missing inputs travel as empty optionals and do not fail the report.
 */
#include "app/agent/report_work.h"

#include "agent/documents/report_document.h"
#include "analysis/io_demo/io_demo_analysis.h"
#include "analysis/validation/proof_checks.h"
#include "analysis/validation/validation_json.h"
#include "app/agent/agent_controller.h"
#include "app/capture/capture_controller.h"
#include "app/model/model_controller.h"
#include "backends/tool_session/tool_location.h"
#include "base/utf8.h"
#include "waveform/capture_status.h"

#include <span>

namespace qv::app {

namespace docs = agent::documents;

namespace {

nlohmann::json found_tool(const Result<std::filesystem::path, std::string>& found) {
    // A tool that was not found becomes JSON null, so its key is still present in the report.
    if (!found) return nullptr;
    return base::to_utf8_lossy(found.value().string());
}

// The proof-check statistics of the samples; the evaluation itself is dropped.
docs::WaveformAnalysis waveform_analysis(const ReportWork& work, std::span<const model::HistorySample> samples) {
    // A missing device gives the same answer as too few samples: the proof checks need a device
    // and at least two samples.
    if (samples.size() < 2 || !work.device) return docs::WaveformAnalysis::too_few_samples();
    const auto result = analysis::validation::evaluate_proof_checks(*work.device, samples, work.source_label);
    return docs::WaveformAnalysis::of(analysis::validation::sample_statistics_json(result));
}

nlohmann::json io_demo_analysis(const ReportWork& work, std::span<const model::HistorySample> samples) {
    // The inputs hold pointers into work and a view of samples, so both must outlive the analysis
    // call. An empty optional is passed as a null pointer.
    analysis::io_demo::IoDemoInputs in;
    in.scan_running = work.scan_running;
    in.segments = work.segments;
    in.acquisition = &work.acquisition;
    in.acquisition_model = &work.acquisition.acquisition_model;
    in.device = work.device ? &*work.device : nullptr;
    in.source_label = work.source_label;
    in.samples = samples;
    in.adapter = work.adapter ? &*work.adapter : nullptr;
    in.chain = work.chain ? &*work.chain : nullptr;
    in.dropped_samples = work.dropped_samples;
    in.generated_at_unix_ms = work.generated_at_unix_ms;
    return analysis::io_demo::analyze_io_demo_capture(in);
}

}  // namespace

ReportWork AgentController::take_report_work() const {
    ReportWork work;
    docs::ReportSnapshot snapshot = report_snapshot();
    // The status has to be in the snapshot before the document is built from it.
    snapshot.status = status_json();
    work.document = docs::report_document_json(snapshot);
    work.generated_at_unix_ms = snapshot.generated_at_unix_ms;

    const CaptureState& capture = targets_.capture.state();
    capture::WaveformHistory& history = targets_.capture.waveform().history();
    // With nothing retained, or when the snapshot fails, work.samples stays empty and
    // finish_report goes on with no samples.
    if (waveform::retained_sample_count(history) > 0) {
        if (auto taken = history.snapshot_retained()) work.samples = std::move(taken.value());
    }
    // The selected device is asked for only when the list has one to select.
    if (!targets_.model.devices().empty()) work.device = targets_.model.selected_device();
    work.source_label = capture.waveform.source();
    work.scan_running = agent_commands::busy_operations(targets_).capture_running;
    work.segments = history.segments();
    work.acquisition = capture.acquisition;
    const AdaptersState& adapters = targets_.adapters.state();
    if (adapters.connected_adapter) work.adapter = *adapters.connected_adapter;
    if (adapters.chain_report) work.chain = *adapters.chain_report;
    work.dropped_samples = capture.capture_counters.dropped_samples;
    return work;
}

std::optional<nlohmann::json> finish_report(ReportWork work, const std::atomic<bool>* stop) {
    // A store that cannot be read counts as no samples.
    std::vector<model::HistorySample> samples;
    if (work.samples) {
        auto collected = capture::collect_snapshot(std::move(*work.samples), stop);
        // Stop is tested before the result, so a read cut short by it yields no report instead of
        // one that claims there were no samples.
        if (stop != nullptr && stop->load()) return std::nullopt;
        if (collected) samples = std::move(collected.value());
    }
    nlohmann::json& document = work.document;
    document["waveform_analysis"] = docs::waveform_analysis_json(waveform_analysis(work, samples));
    document["qm_io_demo_analysis"] = io_demo_analysis(work, samples);
    nlohmann::json& jtag = document["interfaces"]["jtag"];
    jtag["jtagconfig"] = found_tool(backends::tool_session::find_quartus_bin("jtagconfig"));
    jtag["quartus_stp"] = found_tool(backends::tool_session::find_quartus_bin("quartus_stp"));
    jtag["system_console"] = found_tool(backends::tool_session::find_quartus_bin("system-console"));
    jtag["vivado"] = found_tool(backends::tool_session::find_vivado_launcher());
    // document is a reference into work, so without the move the whole JSON would be copied.
    return std::move(document);
}

}  // namespace qv::app
