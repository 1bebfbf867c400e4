// The one way a capture ends: stop the worker, keep what it still queued, close the segment.
#include "app/capture/capture_controller.h"

#include "model/acquisition_model.h"
#include "platform/zero_fill.h"

namespace qv::app {
namespace {

// The first failure stays: stop_scan can call this for a model mismatch and again for the stop
// status, and the record still names the mismatch. The completed end is dropped, since an
// interrupted segment has none.
template <typename Record>
void mark_interrupted(Record& acquisition, const std::string& reason) {
    acquisition.outcome = model::AcquisitionOutcome::Interrupted;
    if (!acquisition.failure) acquisition.failure = reason;
    acquisition.completed_end_us.reset();
}

}  // namespace

// Acts only while Start Scan waits on a running IDCODE check; otherwise it returns false and
// changes nothing. The check job is left alone here: only the request to scan after it is
// withdrawn.
bool CaptureController::cancel_scan_start(std::string_view text) {
    const AdaptersState& adapters = adapters_.state();
    if (!adapters.scan_after_idcode_check || !adapters.idcode_check_job) return false;
    adapters_.set_scan_after_idcode_check(false);
    services_.set_status_text(std::string(text));
    services_.log(LogLevel::Warning, std::string(text));
    end_scan_start(backends::CaptureStartError(backends::CaptureStartErrorKind::StartCancelled, std::string(text)));
    return true;
}

void CaptureController::stop_scan(model::JtagDevice& device, std::string_view log_text, std::string_view display_text) {
    // However the stop ends, the capture gives the cable back when it returns.
    const backends::CableLeaseToken lease = std::move(state_.cable_lease);
    if (!state_.scan_session) {
        state_.scan_running = false;
        state_.capture_counters.running = false;
        return;
    }
    backends::ScanSession session = std::move(*state_.scan_session);
    // Moving the session out leaves the optional engaged, so it takes this reset to read as having
    // no session.
    state_.scan_session.reset();

    // Checked before the leftovers are ingested, so that scans captured under another model are
    // not stored through this device. The same answer marks the record further down.
    const auto model = model::check_acquisition_model(state_.acquisition, device);
    backends::ScanSessionStop stopped = session.stop();
    // The link goes back before the stop result is looked at, so the early return on a failed stop
    // cannot lose it.
    adapters_.take_back(std::move(stopped.link));

    const std::size_t leftover = stopped.leftover.size();
    // Leftovers are kept only when the model still fits and no stop reason was recorded earlier;
    // otherwise they are dropped.
    if (leftover > 0 && model.ok() && !state_.stop_status.text) {
        ingest_scans(device, std::move(stopped.leftover));
        if (auto store_failure = state_.waveform.history().take_failure()) {
            std::string failure = std::move(*store_failure);
            record_stop_status(state_.stop_status, failure);
            services_.log(LogLevel::Error, failure);
        } else {
            services_.log(LogLevel::Info, "Kept " + std::to_string(leftover) + " queued scans received after the last frame.");
        }
    }
    if (!model.ok()) mark_interrupted(state_.acquisition, model.error());
    if (state_.stop_status.text) mark_interrupted(state_.acquisition, *state_.stop_status.text);

    // A worker that ended by itself after the frame loop had taken its reason (its fault, or its
    // disappearance) is the ending already told: the stop reports it with the caller's texts
    // rather than as a second failure, so the status line no longer reads as if it scanned.
    const bool ending_told = !stopped.result.ok() &&
                             stopped.result.error().kind == backends::CaptureStopErrorKind::WorkerEndedBeforeStop &&
                             state_.stop_status.text.has_value();
    // A failed stop that was not told before ends here without the caller's texts; the counters
    // keep their last values apart from the running flag.
    if (!stopped.result.ok() && !ending_told) {
        const std::string failure = stopped.result.error().message();
        state_.scan_running = false;
        state_.capture_counters.running = false;
        record_stop_status(state_.stop_status, failure);
        mark_interrupted(state_.acquisition, failure);
        services_.log(LogLevel::Error, failure);
        return;
    }
    if (stopped.result.ok()) state_.capture_counters = stopped.result.value();
    // Lowered after the copy above, which would otherwise overwrite the flag with the worker's
    // value.
    state_.capture_counters.running = false;
    state_.scan_running = false;

    // Still Running means nothing above interrupted the record. It completes only if the history's
    // last segment has the same start time and start_us: a record starting at 5000 us takes 9000
    // as its end from a segment of 5000 to 9000, while a last segment starting at 7000 makes it
    // Interrupted. A missing start time on either side counts as no match.
    if (state_.acquisition.outcome == model::AcquisitionOutcome::Running) {
        const bool same_segment = !state_.waveform.history().segments().empty() && state_.waveform.history().segments().back().started_unix_ms &&
                                  state_.acquisition.segment_started_unix_ms &&
                                  *state_.waveform.history().segments().back().started_unix_ms == *state_.acquisition.segment_started_unix_ms &&
                                  state_.waveform.history().segments().back().start_us == state_.acquisition.segment_start_us;
        if (same_segment) {
            state_.acquisition.completed_end_us = state_.waveform.history().segments().back().end_us;
            state_.acquisition.outcome = model::AcquisitionOutcome::Completed;
        } else {
            mark_interrupted(state_.acquisition,
                             backends::CaptureStopError(backends::CaptureStopErrorKind::SegmentChanged).message());
        }
    }
    services_.set_status_text(std::string(display_text));
    services_.log(LogLevel::Warning, std::string(log_text));
}

// Fresh ScanStats lose the capacity, so it is filled in again from the settings. The samples stay;
// unlike empty_history, this clears the stop status and the chain result.
void CaptureController::reset_scan_status() {
    state_.capture_counters = backends::ScanStats{};
    state_.capture_counters.capacity = state_.settings.scan_buffer_capacity;
    state_.scan_running = false;
    state_.capture_receive = CaptureReceiveStats{};
    state_.stop_status = CaptureStopStatus{};
    adapters_.set_chain_result(std::nullopt);
    adapters_.forget_chain_read();
    adapters_.set_scan_after_idcode_check(false);
}

// Expects a running capture to be stopped already, as clear_waveform_history does: it lowers the
// running flag but does not stop a session.
void CaptureController::empty_history() {
    capture::Waveform& shown = state_.waveform;
    const capture::TriggerEdge edge = shown.view().trigger.edge;
    shown.reset();
    shown.view().trigger.edge = edge;
    shown.view().forget_samples();
    state_.decode_pins.clear();

    state_.capture_counters = backends::ScanStats{};
    state_.capture_counters.capacity = state_.settings.scan_buffer_capacity;
    state_.capture_receive = CaptureReceiveStats{};
    state_.scan_running = false;
    state_.waveform_validation.reset();
    state_.waveform.set_source("empty");
}

void CaptureController::on_exit() {
    if (state_.scan_session) {
        // The session's queued scans go with it; the live pin states and retained buffers follow.
        backends::ScanSession session = std::move(*state_.scan_session);
        state_.scan_session.reset();
        backends::ScanSessionStop stopped = session.stop();
        // Queued scans are overwritten before their memory is freed, not stored as stop_scan may
        // do.
        for (auto& record : stopped.leftover) platform::zero_fill(record.dr_bytes);
        adapters_.take_back(std::move(stopped.link));
    }
    state_.scan_running = false;
    // Given back after the session has stopped and returned its link, and also when no session was
    // running.
    state_.cable_lease.give_back();
}

}  // namespace qv::app
