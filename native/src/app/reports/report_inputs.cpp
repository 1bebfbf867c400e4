/*
 * Copies the application's capture, device and cable state into one input record and runs the I/O
 * demo analysis on it. The MainApp method collects the retained samples and passes them to the
 * free function, which fills in the rest and stamps the time. The record points into live
 * application state, so it is used within the one call.
 */
#include "app/reports/report_inputs.h"

#include "analysis/evidence/report_header.h"
#include "analysis/io_demo/io_demo_analysis.h"
#include "app/main_app.h"

namespace qv::app {

Result<std::vector<model::HistorySample>, std::string> retained_validation_samples(const MainApp& app) {
    // The store's read is not const (it may wait for blocks in flight); the samples stay as they are.
    return app.capture.waveform.history().collect_complete();
}

nlohmann::json io_demo_analysis_of(const MainApp& app, std::span<const model::HistorySample> samples) {
    const CaptureState& capture = app.capture;
    analysis::io_demo::IoDemoInputs in;
    in.scan_running = capture.scan_running;
    in.segments = capture.waveform.history().segments;
    in.acquisition = &capture.acquisition;
    in.acquisition_model = &capture.acquisition.acquisition_model;
    // The list is tested first so that selected_device is not asked for an entry of an empty list;
    // the analysis gets null instead.
    in.device = app.model.devices.empty() ? nullptr : &app.selected_device();
    in.source_label = capture.waveform.source();
    in.samples = samples;
    // A pointer into the optional, null when no adapter is connected; it must not outlive that
    // optional's value.
    in.adapter = app.adapters.connected_adapter ? &*app.adapters.connected_adapter : nullptr;
    in.chain = app.adapters.chain_report ? &*app.adapters.chain_report : nullptr;
    in.dropped_samples = capture.capture_counters.dropped_samples;
    in.generated_at_unix_ms = report_clock_unix_ms();
    return analysis::io_demo::analyze_io_demo_capture(in);
}

nlohmann::json MainApp::io_demo_analysis_json() const {
    auto samples = retained_validation_samples(*this);
    // A failed read is not reported here: the analysis still runs, over an empty span.
    return io_demo_analysis_of(*this, samples ? std::span<const model::HistorySample>(*samples)
                                              : std::span<const model::HistorySample>());
}

std::uint64_t report_clock_unix_ms() { return analysis::evidence::unix_ms_of(std::chrono::system_clock::now()); }

}  // namespace qv::app
