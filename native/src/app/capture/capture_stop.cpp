// The one way a capture ends: stop the worker, keep what it still queued, close the segment.
#include "app/main_app.h"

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

void MainApp::stop_scan(std::string_view log_text, std::string_view display_text) {
    // However the stop ends, the capture gives the cable back when it returns.
    const backends::CableLeaseToken lease = std::move(capture.cable_lease);
    if (!capture.scan_session) {
        capture.scan_running = false;
        capture.capture_counters.running = false;
        return;
    }
    backends::ScanSession session = std::move(*capture.scan_session);
    capture.scan_session.reset();

    const auto model = model::check_acquisition_model(capture.acquisition, selected_device());
    backends::ScanSessionStop stopped = session.stop();
    adapters.take_back(std::move(stopped.link));

    const std::size_t leftover = stopped.leftover.size();
    if (leftover > 0 && model.ok() && !capture.stop_status.text) {
        ingest_scans(std::move(stopped.leftover));
        if (capture.waveform.history().failure) {
            std::string failure = std::move(*capture.waveform.history().failure);
            capture.waveform.history().failure.reset();
            record_stop_status(capture.stop_status, failure);
            log(LogLevel::Error, failure);
        } else {
            log(LogLevel::Info, "Kept " + std::to_string(leftover) + " queued scans received after the last frame.");
        }
    }
    if (!model.ok()) mark_interrupted(capture.acquisition, model.error());
    if (capture.stop_status.text) mark_interrupted(capture.acquisition, *capture.stop_status.text);

    // A worker that ended by itself after the frame loop had taken its reason (its fault, or its
    // disappearance) is the ending already told: the stop reports it with the caller's texts
    // rather than as a second failure, so the status line no longer reads as if it scanned.
    const bool ending_told = !stopped.result.ok() &&
                             stopped.result.error().kind == backends::CaptureStopErrorKind::WorkerEndedBeforeStop &&
                             capture.stop_status.text.has_value();
    if (!stopped.result.ok() && !ending_told) {
        const std::string failure = stopped.result.error().message();
        capture.scan_running = false;
        capture.capture_counters.running = false;
        record_stop_status(capture.stop_status, failure);
        mark_interrupted(capture.acquisition, failure);
        log(LogLevel::Error, failure);
        return;
    }
    if (stopped.result.ok()) capture.capture_counters = stopped.result.value();
    capture.capture_counters.running = false;
    capture.scan_running = false;

    if (capture.acquisition.outcome == model::AcquisitionOutcome::Running) {
        const bool same_segment = !capture.waveform.history().segments.empty() && capture.waveform.history().segments.back().started_unix_ms &&
                                  capture.acquisition.segment_started_unix_ms &&
                                  *capture.waveform.history().segments.back().started_unix_ms == *capture.acquisition.segment_started_unix_ms &&
                                  capture.waveform.history().segments.back().start_us == capture.acquisition.segment_start_us;
        if (same_segment) {
            capture.acquisition.completed_end_us = capture.waveform.history().segments.back().end_us;
            capture.acquisition.outcome = model::AcquisitionOutcome::Completed;
        } else {
            mark_interrupted(capture.acquisition,
                             backends::CaptureStopError(backends::CaptureStopErrorKind::SegmentChanged).message());
        }
    }
    window.status_text = std::string(display_text);
    log(LogLevel::Warning, std::string(log_text));
}

}  // namespace qv::app