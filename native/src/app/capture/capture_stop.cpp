// The one way a capture ends: stop the worker, keep what it still queued, close the segment.
#include "app/main_app.h"

#include "app/capture/capture_operations.h"
#include "model/acquisition_model.h"

namespace qv::app {
namespace {

template <typename Record>
void mark_interrupted(Record& acquisition, const std::string& reason) {
    acquisition.outcome = model::AcquisitionOutcome::Interrupted;
    if (!acquisition.failure) acquisition.failure = reason;
    acquisition.completed_end_us.reset();
}

}  // namespace

bool cancel_scan_start(MainApp& app, std::string_view text) {
    if (!app.adapters.scan_after_idcode_check || !app.adapters.idcode_check_job) return false;
    app.adapters.scan_after_idcode_check = false;
    app.services().set_status_text(std::string(text));
    app.services().log(LogLevel::Warning, std::string(text));
    return true;
}

void stop_scan(MainApp& app, std::string_view log_text, std::string_view display_text) {
    // However the stop ends, the capture gives the cable back when it returns.
    const backends::CableLeaseToken lease = std::move(app.capture.cable_lease);
    if (!app.capture.scan_session) {
        app.capture.scan_running = false;
        app.capture.capture_counters.running = false;
        return;
    }
    backends::ScanSession session = std::move(*app.capture.scan_session);
    app.capture.scan_session.reset();

    const auto model = model::check_acquisition_model(app.capture.acquisition, selected_device(app));
    backends::ScanSessionStop stopped = session.stop();
    app.adapters.take_back(std::move(stopped.link));

    const std::size_t leftover = stopped.leftover.size();
    if (leftover > 0 && model.ok() && !app.capture.stop_status.text) {
        ingest_scans(app, std::move(stopped.leftover));
        if (auto store_failure = app.capture.waveform.history().take_failure()) {
            std::string failure = std::move(*store_failure);
            record_stop_status(app.capture.stop_status, failure);
            app.services().log(LogLevel::Error, failure);
        } else {
            app.services().log(LogLevel::Info, "Kept " + std::to_string(leftover) + " queued scans received after the last frame.");
        }
    }
    if (!model.ok()) mark_interrupted(app.capture.acquisition, model.error());
    if (app.capture.stop_status.text) mark_interrupted(app.capture.acquisition, *app.capture.stop_status.text);

    // A worker that ended by itself after the frame loop had taken its reason (its fault, or its
    // disappearance) is the ending already told: the stop reports it with the caller's texts
    // rather than as a second failure, so the status line no longer reads as if it scanned.
    const bool ending_told = !stopped.result.ok() &&
                             stopped.result.error().kind == backends::CaptureStopErrorKind::WorkerEndedBeforeStop &&
                             app.capture.stop_status.text.has_value();
    if (!stopped.result.ok() && !ending_told) {
        const std::string failure = stopped.result.error().message();
        app.capture.scan_running = false;
        app.capture.capture_counters.running = false;
        record_stop_status(app.capture.stop_status, failure);
        mark_interrupted(app.capture.acquisition, failure);
        app.services().log(LogLevel::Error, failure);
        return;
    }
    if (stopped.result.ok()) app.capture.capture_counters = stopped.result.value();
    app.capture.capture_counters.running = false;
    app.capture.scan_running = false;

    if (app.capture.acquisition.outcome == model::AcquisitionOutcome::Running) {
        const bool same_segment = !app.capture.waveform.history().segments().empty() && app.capture.waveform.history().segments().back().started_unix_ms &&
                                  app.capture.acquisition.segment_started_unix_ms &&
                                  *app.capture.waveform.history().segments().back().started_unix_ms == *app.capture.acquisition.segment_started_unix_ms &&
                                  app.capture.waveform.history().segments().back().start_us == app.capture.acquisition.segment_start_us;
        if (same_segment) {
            app.capture.acquisition.completed_end_us = app.capture.waveform.history().segments().back().end_us;
            app.capture.acquisition.outcome = model::AcquisitionOutcome::Completed;
        } else {
            mark_interrupted(app.capture.acquisition,
                             backends::CaptureStopError(backends::CaptureStopErrorKind::SegmentChanged).message());
        }
    }
    app.services().set_status_text(std::string(display_text));
    app.services().log(LogLevel::Warning, std::string(log_text));
}

void reset_scan_status(MainApp& app) {
    app.capture.capture_counters = backends::ScanStats{};
    app.capture.capture_counters.capacity = app.capture.scan_buffer_capacity;
    app.capture.scan_running = false;
    app.capture.capture_receive = CaptureReceiveStats{};
    app.capture.stop_status = CaptureStopStatus{};
    app.adapters.chain_result.reset();
    app.adapters.idcode_check_job.reset();
    app.adapters.scan_after_idcode_check = false;
}

}  // namespace qv::app