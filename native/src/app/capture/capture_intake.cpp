// The per-frame capture intake: batches into the capture store, the software trigger and
// every way a running capture ends from the frame loop.
#include "app/capture/capture_controller.h"
#include "capture/software_trigger.h"

#include "base/saturating.h"
#include "i18n/translate.h"
#include "model/acquisition_model.h"

#include <algorithm>
#include <chrono>

namespace qv::app {
namespace {

constexpr std::size_t kScansPerFrame = 8192;
constexpr const char* kWorkerStopped = "Boundary scan worker stopped.";

}  // namespace

void CaptureController::report_worker_fault(const CaptureRoads& roads, const backends::CaptureStopError& fault) {
    adapters_.set_chain_result(fault.message());
    close_adapter_connection(roads);
    services_.log(LogLevel::Error, "Capture interrupted; waveform preserved. Reconnect and re-read IDCODE. " + fault.message());
}

std::optional<capture::TriggerHit> CaptureController::ingest_scans(model::JtagDevice& device, std::vector<backends::ScanRecord> scans) {
    if (scans.empty()) return std::nullopt;
    state_.capture_receive.scans_received = base::sat_add(state_.capture_receive.scans_received, scans.size());
    state_.capture_receive.last_receive = std::chrono::steady_clock::now();
    state_.stop_status.last_sample_us = scans.back().time_us;
    state_.waveform_validation.reset();

    capture::Waveform& shown = state_.waveform;
    const std::optional<capture::TriggerHit> hit =
        shown.take_scans(scans, shown.device(device),
                         {state_.decode_pins, state_.settings.sample_interval_us, state_.retention_last_us, state_.intake_kept});
    if (state_.intake_scans.capacity() < scans.capacity()) state_.intake_scans = std::move(scans);
    return hit;
}

void CaptureController::interrupt_capture(model::JtagDevice& device, const backends::CaptureStopError& reason) {
    const std::string text = reason.message();
    record_stop_status(state_.stop_status, text);
    state_.acquisition.outcome = model::AcquisitionOutcome::Interrupted;
    if (!state_.acquisition.failure) state_.acquisition.failure = text;
    state_.acquisition.completed_end_us.reset();
    stop_scan(device, text, text);
}

void CaptureController::poll_scan_session(const CaptureRoads& roads) {
    if (!state_.scan_session) return;

    using Stop = backends::CaptureStopErrorKind;
    model::JtagDevice& device = roads.selected_device();
    if (auto model = model::check_acquisition_model(state_.acquisition, device); !model.ok()) {
        interrupt_capture(device, backends::CaptureStopError(Stop::ModelChanged, model.error()));
        return;
    }

    backends::ScanSession& session = *state_.scan_session;
    std::vector<backends::ScanRecord> scans = std::move(state_.intake_scans);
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

    state_.capture_counters = session.stats;
    state_.scan_running = session.stats.running;
    // A worker sends its fault before it clears its flag. The flag read before the fault was
    // looked for decides whether the worker is gone: read after it, a worker that faulted in
    // between would look as if it had ended by itself and its fault text would be lost.
    const bool worker_alive = session.stats.running;

    std::optional<capture::TriggerHit> hit;
    if (!scans.empty()) {
        hit = ingest_scans(device, std::move(scans));
        if (auto store_failure = state_.waveform.history().take_failure()) {
            backends::CaptureStopError request(Stop::StoreFailed, std::move(*store_failure));
            interrupt_capture(device, request);
            // A worker fault that arrived in the same frame is not lost: the worker is gone
            // either way, so its text is kept as the last JTAG fault and logged, and the
            // connection it used is closed as for any worker fault.
            if (fault) report_worker_fault(roads, *fault);
            return;
        }
    }
    if (fault) {
        interrupt_capture(device, *fault);
        report_worker_fault(roads, *fault);
        return;
    }
    if (hit) {
        report_trigger_hit(device, *hit);
        return;
    }
    if (!worker_alive) {
        const std::string stopped = backends::CaptureStopError(Stop::WorkerStopped).message();
        record_stop_status(state_.stop_status, stopped);
        state_.acquisition.outcome = model::AcquisitionOutcome::Interrupted;
        if (!state_.acquisition.failure) state_.acquisition.failure = stopped;
        state_.acquisition.completed_end_us.reset();
        stop_scan(device, kWorkerStopped, kWorkerStopped);
    }
}

void CaptureController::report_trigger_hit(model::JtagDevice& device, const capture::TriggerHit& hit) {
    const std::string signal = capture::trigger_signal_name(device.pins, hit.signal);
    const std::string time = capture::trigger_time_text(hit.time_us);
    const char* edge = capture::trigger_edge_name(hit.edge);
    const std::string english =
        i18n::translate_fill(false, capture::kTriggerMessageTemplate, {{"edge", edge}, {"signal", signal}, {"time", time}});
    const std::string shown = i18n::translate_fill(services_.chinese(), capture::kTriggerMessageTemplate,
                                             {{"edge", std::string(tr(edge))}, {"signal", signal}, {"time", time}});
    services_.log(LogLevel::Success, english);
    stop_scan(device, english, shown);
}

}  // namespace qv::app