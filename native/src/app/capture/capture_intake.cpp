// The per-frame capture intake: batches into the capture store, the software trigger and
// every way a running capture ends from the frame loop.
#include "app/main_app.h"

#include "model/acquisition_model.h"
#include "i18n/translate.h"
#include "base/saturating.h"
#include "capture/scan_decode.h"

#include <algorithm>
#include <chrono>

namespace qv::app {
namespace {

constexpr std::size_t kScansPerFrame = 8192;
constexpr const char* kWorkerStopped = "Boundary scan worker stopped.";

model::LogicState level_state(std::uint8_t level) {
    switch (level) {
        case model::kLevelLow: return model::LogicState::Low;
        case model::kLevelHigh: return model::LogicState::High;
        case model::kLevelZ: return model::LogicState::Z;
        default: return model::LogicState::X;
    }
}

std::optional<model::LogicState> drive_state(std::uint8_t drive) {
    if (drive > model::kLevelZ) return std::nullopt;
    return level_state(drive);
}

}  // namespace

std::optional<capture::TriggerHit> MainApp::ingest_scans(std::vector<backends::ScanRecord> scans) {
    if (scans.empty()) return std::nullopt;
    capture.capture_receive.scans_received = base::sat_add(capture.capture_receive.scans_received, scans.size());
    capture.capture_receive.last_receive = std::chrono::steady_clock::now();
    capture.stop_status.last_sample_us = scans.back().time_us;
    capture.waveform_validation.reset();

    model::JtagDevice& device = selected_device();
    const capture::DecodeTable table = capture::build_decode_table(device, capture.decode_pins);
    std::vector<model::HistorySample>& kept = capture.intake_kept;
    capture::retain_and_decode_scans(scans, capture.retention_last_us, capture.sample_interval_us, table, kept,
                                     capture.history->spare_samples);
    scans.clear();
    if (capture.intake_scans.capacity() < scans.capacity()) capture.intake_scans = std::move(scans);
    if (kept.empty()) return std::nullopt;

    // Live pin states from the newest kept scan.
    const model::HistorySample& newest = kept.back();
    for (std::size_t i = 0; i < capture.decode_pins.size() && i < newest.levels.size(); ++i) {
        const std::size_t pin = capture.decode_pins[i];
        if (pin >= device.pins.size()) continue;
        device.pins[pin].value = level_state(newest.levels[i]);
        device.pins[pin].drive = newest.drives.empty() ? std::nullopt : drive_state(newest.drives[i]);
    }

    // Raw worker times onto the store's timeline.
    if (!capture.history->time_origin_us) capture.history->time_origin_us = kept.front().time_us;
    const std::uint64_t origin = *capture.history->time_origin_us;
    for (std::size_t j = 0; j < kept.size(); ++j) {
        const std::uint64_t raw = kept[j].time_us;
        kept[j].time_us = raw < origin ? capture.history->segment_offset_us : base::sat_add(capture.history->segment_offset_us, raw - origin);
        kept[j].index = base::sat_add(capture.history->samples_appended, j);
    }

    const std::optional<capture::TriggerHit> hit = capture::evaluate_software_trigger(capture.history->view.trigger, kept);
    capture.history->take_batch(kept);

    capture::HistoryViewState& view = capture.history->view;
    const double newest_us = capture.history->last_time_us ? static_cast<double>(*capture.history->last_time_us) : 0.0;
    if (view.follow_tail) view.view_start_us = std::max(newest_us - 10.0 * view.micros_per_div, 0.0);
    if (hit) capture::apply_trigger_view(view, capture.history->last_time_us, hit->time_us);
    return hit;
}

void MainApp::interrupt_capture(const backends::CaptureStopError& reason) {
    const std::string text = reason.message();
    record_stop_status(capture.stop_status, text);
    capture.acquisition.outcome = model::AcquisitionOutcome::Interrupted;
    if (!capture.acquisition.failure) capture.acquisition.failure = text;
    capture.acquisition.completed_end_us.reset();
    stop_scan(text, text);
}

void MainApp::poll_scan_session() {
    if (!capture.scan_session) return;

    using Stop = backends::CaptureStopErrorKind;
    if (auto model = model::check_acquisition_model(capture.acquisition, selected_device()); !model.ok()) {
        interrupt_capture(backends::CaptureStopError(Stop::ModelChanged, model.error()));
        return;
    }

    backends::ScanSession& session = *capture.scan_session;
    std::vector<backends::ScanRecord> scans = std::move(capture.intake_scans);
    scans.clear();
    scans.reserve(kScansPerFrame + session.scans_per_batch);
    while (scans.size() < kScansPerFrame) {
        auto next = session.batches.try_recv();
        if (!next.has_value()) break;
        backends::ScanBatch batch = std::move(*next);
        scans.insert(scans.end(), std::make_move_iterator(batch.scans.begin()),
                     std::make_move_iterator(batch.scans.end()));
        session.stats = batch.stats;
    }
    session.stats.running = session.worker_running();
    session.stats.buffered_samples = base::sat_mul(session.batches.batches_queued(), session.scans_per_batch);

    std::optional<backends::CaptureStopError> fault;
    if (auto report = session.final_error.try_recv(); report.has_value()) fault.emplace(Stop::WorkerFault, std::move(*report));

    capture.capture_counters = session.stats;
    capture.scan_running = session.stats.running;
    // A worker sends its fault before it clears its flag. The flag read before the fault was
    // looked for decides whether the worker is gone: read after it, a worker that faulted in
    // between would look as if it had ended by itself and its fault text would be lost.
    const bool worker_alive = session.stats.running;

    std::optional<capture::TriggerHit> hit;
    if (!scans.empty()) {
        hit = ingest_scans(std::move(scans));
        if (capture.history->failure) {
            backends::CaptureStopError request(Stop::StoreFailed, std::move(*capture.history->failure));
            capture.history->failure.reset();
            interrupt_capture(request);
            // A worker fault that arrived in the same frame is not lost: the worker is gone
            // either way, so its text is kept as the last JTAG fault and logged, and the
            // connection it used is closed as for any worker fault.
            if (fault) report_worker_fault(*fault);
            return;
        }
    }
    if (fault) {
        interrupt_capture(*fault);
        report_worker_fault(*fault);
        return;
    }
    if (hit) {
        report_trigger_hit(*hit);
        return;
    }
    if (!worker_alive) {
        const std::string stopped = backends::CaptureStopError(Stop::WorkerStopped).message();
        record_stop_status(capture.stop_status, stopped);
        capture.acquisition.outcome = model::AcquisitionOutcome::Interrupted;
        if (!capture.acquisition.failure) capture.acquisition.failure = stopped;
        capture.acquisition.completed_end_us.reset();
        stop_scan(kWorkerStopped, kWorkerStopped);
    }
}

void MainApp::report_worker_fault(const backends::CaptureStopError& fault) {
    adapters.chain_result = fault.message();
    close_adapter_connection();
    log(LogLevel::Error, "Capture interrupted; waveform preserved. Reconnect and re-read IDCODE. " + fault.message());
}

void MainApp::report_trigger_hit(const capture::TriggerHit& hit) {
    const std::string signal = capture::trigger_signal_name(selected_device().pins, hit.signal);
    const std::string time = capture::trigger_time_text(hit.time_us);
    const char* edge = capture::trigger_edge_name(hit.edge);
    const std::string english =
        i18n::translate_fill(false, capture::kTriggerMessageTemplate, {{"edge", edge}, {"signal", signal}, {"time", time}});
    const std::string shown = i18n::translate_fill(chinese(), capture::kTriggerMessageTemplate,
                                             {{"edge", std::string(tr(edge))}, {"signal", signal}, {"time", time}});
    log(LogLevel::Success, english);
    stop_scan(english, shown);
}

}  // namespace qv::app