// The per-frame capture intake: batches into the capture store, the software trigger and
// every way a running capture ends from the frame loop.
#include "app/main_app.h"
#include "capture/software_trigger.h"

#include "app/adapters/adapter_operations.h"
#include "app/capture/capture_operations.h"
#include "base/saturating.h"
#include "i18n/translate.h"
#include "model/acquisition_model.h"

#include <algorithm>
#include <chrono>

namespace qv::app {
namespace {

constexpr std::size_t kScansPerFrame = 8192;
constexpr const char* kWorkerStopped = "Boundary scan worker stopped.";

void report_worker_fault(MainApp& app, const backends::CaptureStopError& fault) {
    app.adapters.chain_result = fault.message();
    close_adapter_connection(app);
    app.services().log(LogLevel::Error, "Capture interrupted; waveform preserved. Reconnect and re-read IDCODE. " + fault.message());
}
}  // namespace

std::optional<capture::TriggerHit> ingest_scans(MainApp& app, std::vector<backends::ScanRecord> scans) {
    if (scans.empty()) return std::nullopt;
    app.capture.capture_receive.scans_received = base::sat_add(app.capture.capture_receive.scans_received, scans.size());
    app.capture.capture_receive.last_receive = std::chrono::steady_clock::now();
    app.capture.stop_status.last_sample_us = scans.back().time_us;
    app.capture.waveform_validation.reset();

    capture::Waveform& shown = app.capture.waveform;
    const std::optional<capture::TriggerHit> hit =
        shown.take_scans(scans, shown.device(selected_device(app)),
                         {app.capture.decode_pins, app.capture.sample_interval_us, app.capture.retention_last_us, app.capture.intake_kept});
    if (app.capture.intake_scans.capacity() < scans.capacity()) app.capture.intake_scans = std::move(scans);
    return hit;
}

void interrupt_capture(MainApp& app, const backends::CaptureStopError& reason) {
    const std::string text = reason.message();
    record_stop_status(app.capture.stop_status, text);
    app.capture.acquisition.outcome = model::AcquisitionOutcome::Interrupted;
    if (!app.capture.acquisition.failure) app.capture.acquisition.failure = text;
    app.capture.acquisition.completed_end_us.reset();
    stop_scan(app, text, text);
}

void poll_scan_session(MainApp& app) {
    if (!app.capture.scan_session) return;

    using Stop = backends::CaptureStopErrorKind;
    if (auto model = model::check_acquisition_model(app.capture.acquisition, selected_device(app)); !model.ok()) {
        interrupt_capture(app, backends::CaptureStopError(Stop::ModelChanged, model.error()));
        return;
    }

    backends::ScanSession& session = *app.capture.scan_session;
    std::vector<backends::ScanRecord> scans = std::move(app.capture.intake_scans);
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

    app.capture.capture_counters = session.stats;
    app.capture.scan_running = session.stats.running;
    // A worker sends its fault before it clears its flag. The flag read before the fault was
    // looked for decides whether the worker is gone: read after it, a worker that faulted in
    // between would look as if it had ended by itself and its fault text would be lost.
    const bool worker_alive = session.stats.running;

    std::optional<capture::TriggerHit> hit;
    if (!scans.empty()) {
        hit = ingest_scans(app, std::move(scans));
        if (auto store_failure = app.capture.waveform.history().take_failure()) {
            backends::CaptureStopError request(Stop::StoreFailed, std::move(*store_failure));
            interrupt_capture(app, request);
            // A worker fault that arrived in the same frame is not lost: the worker is gone
            // either way, so its text is kept as the last JTAG fault and logged, and the
            // connection it used is closed as for any worker fault.
            if (fault) report_worker_fault(app, *fault);
            return;
        }
    }
    if (fault) {
        interrupt_capture(app, *fault);
        report_worker_fault(app, *fault);
        return;
    }
    if (hit) {
        report_trigger_hit(app, *hit);
        return;
    }
    if (!worker_alive) {
        const std::string stopped = backends::CaptureStopError(Stop::WorkerStopped).message();
        record_stop_status(app.capture.stop_status, stopped);
        app.capture.acquisition.outcome = model::AcquisitionOutcome::Interrupted;
        if (!app.capture.acquisition.failure) app.capture.acquisition.failure = stopped;
        app.capture.acquisition.completed_end_us.reset();
        stop_scan(app, kWorkerStopped, kWorkerStopped);
    }
}

void report_trigger_hit(MainApp& app, const capture::TriggerHit& hit) {
    const std::string signal = capture::trigger_signal_name(selected_device(app).pins, hit.signal);
    const std::string time = capture::trigger_time_text(hit.time_us);
    const char* edge = capture::trigger_edge_name(hit.edge);
    const std::string english =
        i18n::translate_fill(false, capture::kTriggerMessageTemplate, {{"edge", edge}, {"signal", signal}, {"time", time}});
    const std::string shown = i18n::translate_fill(app.chinese(), capture::kTriggerMessageTemplate,
                                             {{"edge", std::string(app.tr(edge))}, {"signal", signal}, {"time", time}});
    app.services().log(LogLevel::Success, english);
    stop_scan(app, english, shown);
}

}  // namespace qv::app