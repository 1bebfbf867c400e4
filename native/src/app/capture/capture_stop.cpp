// The one way a capture ends: stop the worker, keep what it still queued, close the segment.
#include "app/main_app.h"

#include "model/acquisition_model.h"

namespace qv::app {
namespace {

template <typename Record>
void mark_interrupted(Record& acquisition, const std::string& reason) {
    acquisition.outcome = static_cast<std::uint8_t>(model::AcquisitionOutcome::Interrupted);
    if (!acquisition.failure) acquisition.failure = reason;
    acquisition.completed_end_us.reset();
}

}  // namespace

void MainApp::stop_scan(std::string_view log_text, std::string_view display_text) {
    if (!scan_session) {
        scan_running = false;
        capture_counters.running = false;
        return;
    }
    backends::ScanSession session = std::move(*scan_session);
    scan_session.reset();
    const backends::ScanBackend backend = session.backend;
    const std::uint32_t tck = session.tck_hz;

    const auto model = model::check_acquisition_model(acquisition, selected_device());
    backends::ScanSessionStop stopped = backends::stop_scan_session(std::move(session));

    const std::size_t leftover = stopped.leftover.size();
    if (leftover > 0 && model.ok() && !stop_status.text) {
        ingest_scans(std::move(stopped.leftover));
        if (history->failure) {
            std::string failure = std::move(*history->failure);
            history->failure.reset();
            record_stop_status(stop_status, failure);
            log(3, failure);
        } else {
            log(0, "Kept " + std::to_string(leftover) + " queued scans received after the last frame.");
        }
    }
    if (!model.ok()) mark_interrupted(acquisition, model.error());
    if (stop_status.text) mark_interrupted(acquisition, *stop_status.text);

    if (!stopped.result.ok()) {
        const std::string& failure = stopped.result.error();
        scan_running = false;
        capture_counters.running = false;
        record_stop_status(stop_status, failure);
        mark_interrupted(acquisition, failure);
        log(3, failure);
        return;
    }
    if (backend == backends::ScanBackend::Ftdi && stopped.connection) {
        stopped.connection->set_tck_hz(tck != 0 ? tck : stopped.connection->tck_hz());
        adapters.ftdi_connection = std::move(stopped.connection);
    }
    capture_counters = stopped.result.value();
    capture_counters.running = false;
    scan_running = false;

    if (acquisition.outcome == static_cast<std::uint8_t>(model::AcquisitionOutcome::Running)) {
        const bool same_segment = !history->segments.empty() && history->segments.back().started_unix_ms &&
                                  acquisition.segment_started_unix_ms &&
                                  *history->segments.back().started_unix_ms == *acquisition.segment_started_unix_ms &&
                                  history->segments.back().start_us == acquisition.segment_start_us;
        if (same_segment) {
            acquisition.completed_end_us = history->segments.back().end_us;
            acquisition.outcome = static_cast<std::uint8_t>(model::AcquisitionOutcome::Completed);
        } else {
            mark_interrupted(acquisition, "Capture segment changed or disappeared before stop.");
        }
    }
    status_text = std::string(display_text);
    log(2, std::string(log_text));
}

}  // namespace qv::app