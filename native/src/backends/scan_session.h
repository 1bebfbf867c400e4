#pragma once
// A running capture session as the main window holds it: the receiving ends of the worker's
// channels, the newest statistics, and the worker, which holds the JTAG link until the session
// stops. Backends start sessions (start_capture); the window polls them and ends them with
// stop(), the one way a session ends.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "backends/backend.h"
#include "backends/backend_errors.h"
#include "backends/scan_batch.h"
#include "backends/scan_tally.h"
#include "platform/worker_thread.h"
#include "platform/channel.h"

namespace qv::backends {

// How the window names a capture and its worker.
struct CaptureDescription {
    std::string timestamp_source;  // the segment's source, e.g. "ftdi-mpsse-host-estimated"
    std::string status_template;   // e.g. "Scanning {count} observable pins at {mhz} MHz"
    std::string tck_mhz;           // "6.000" when the link sets TCK itself; empty otherwise
    std::string worker_name = "Boundary scan worker";  // how a failed stop names the worker
};

// The result of ending a session: the statistics (those of the last batch drained, when one was),
// the link the worker hands back, and every record still queued, in order.
struct ScanSessionStop {
    Result<ScanStats, CaptureStopError> result = ScanStats{};
    LinkPtr link;
    std::vector<ScanRecord> leftover;
};

struct ScanSession {
    ScanSession(ScanBatchReceiver batch_rx, platform::Receiver<std::string> error_rx)
        : batches(std::move(batch_rx)), final_error(std::move(error_rx)) {}

    ScanBatchReceiver batches;
    platform::Receiver<std::string> final_error;  // the worker's failure reports
    ScanStats stats;                              // the newest batch's statistics
    std::uint64_t scans_per_batch = 1;
    std::shared_ptr<const ScanTally> tally;  // the worker's own counts, for a stop with no batch left
    CaptureDescription description;
    platform::WorkerThread<LinkPtr> worker;  // returns the link when it ends

    bool worker_running() const { return worker.flags().is_running(); }

    // Stops and joins the worker (never waiting on its sends), then drains the scan channel.
    ScanSessionStop stop();
};

// Why a capture did not start; the link comes back with the reason.
struct CaptureRefusal {
    CaptureStartError error;
    LinkPtr link;

    std::string message() const { return error.message(); }
};

// A refused start: the reason, with the link handed back.
inline CaptureStart capture_refused(CaptureStartErrorKind kind, std::string detail, LinkPtr link) {
    return CaptureStart(err(CaptureRefusal{CaptureStartError(kind, std::move(detail)), std::move(link)}));
}

// A start refused because the IR lengths `setup` gives do not fit a chain of `tap_count` TAPs, the
// link handed back; nothing (and the link kept) when they can be checked against the cable.
std::optional<CaptureStart> given_lengths_refusal(std::size_t tap_count, const ScanSetup& setup, LinkPtr& link);

// Moves `link` into a new capture session through its backend.
CaptureStart start_capture(LinkPtr link, const ScanSetup& setup, const ChainScanReport* chain);

// A session before its worker starts, and the sending ends and counts the worker takes.
struct ScanSessionStart {
    ScanSession session;
    ScanBatchSender batches;
    platform::Sender<std::string> errors;
    std::shared_ptr<ScanTally> tally;
};

// Channels sized for `scans_per_batch` and `raw_buffer`; `error_depth` reports can wait.
ScanSessionStart open_scan_session(std::uint64_t scans_per_batch, std::uint64_t raw_buffer, std::size_t error_depth,
                                   CaptureDescription description);

// Starts the session's worker: `body(std::move(context), flags)` captures, and `link` travels with
// it until the stop. When the thread cannot start, the link comes back with
// `failure_prefix` + the system's reason.
template <typename Context, typename Body>
CaptureStart launch_scan_worker(ScanSession session, LinkPtr link, Context context, Body body,
                                const std::string& failure_prefix) {
    struct Payload {
        LinkPtr link;
        Context context;
    };
    auto started = session.worker.start(Payload{std::move(link), std::move(context)},
                                        [body = std::move(body)](Payload payload, const platform::WorkerFlags& flags) mutable {
                                            body(std::move(payload.context), flags);
                                            return std::move(payload.link);
                                        });
    if (!started) {
        auto& failure = started.error();
        return capture_refused(CaptureStartErrorKind::StartFailed, failure_prefix + failure.reason,
                               std::move(failure.payload.link));
    }
    return CaptureStart(std::move(session));
}

}  // namespace qv::backends
