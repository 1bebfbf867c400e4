/*
 * Opens capture sessions, passes their start to the link's backend, and ends them.
 * open_scan_session builds two bounded channels and one tally: the receiving ends go into the
 * session, the sending ends are returned beside it, and both sides share the tally. stop() keeps a
 * fixed order: read the tally, join the worker to get the link back, then drain what is still
 * queued. A refusal made here carries the link with it.
 */
#include "backends/scan_session.h"

#include "backends/tap_chain/ir_path_check.h"

namespace qv::backends {

ScanSessionStop ScanSession::stop() {
    ScanSessionStop out;
    // Counted before the join, as the worker had it when asked to stop.
    ScanStats counted = tally ? tally->stats() : ScanStats{};
    counted.running = false;
    // Joined before the drain, so a worker that has returned can queue nothing behind it. A failed
    // join yields an error and no link, yet the drain below still runs and saves the queued
    // records.
    auto joined = worker.join();
    if (!joined) {
        const auto kind = joined.error() == platform::WorkerJoinFailure::Missing ? CaptureStopErrorKind::WorkerMissing
                                                                         : CaptureStopErrorKind::WorkerTerminated;
        out.result = err(CaptureStopError{kind, description.worker_name});
    } else {
        out.link = std::move(joined).value();
        // The worker's own account counts: the caller may have cleared `running` itself.
        if (worker.ended_by_itself()) {
            out.result = err(CaptureStopError{CaptureStopErrorKind::WorkerEndedBeforeStop, description.worker_name});
        } else {
            out.result = counted;
        }
    }
    DrainedScans drained = drain_scan_batches(batches);
    out.leftover = std::move(drained.scans);
    // An error result holds no value to overwrite, so the last batch's statistics replace the
    // tally's only after a good stop. They may date from while the worker ran, hence the flag is
    // cleared again.
    if (out.result.ok() && drained.last_stats) {
        out.result.value() = *drained.last_stats;
        out.result.value().running = false;
    }
    return out;
}

CaptureStart start_capture(LinkPtr link, const ScanSetup& setup, const ChainScanReport* chain) {
    // Bound before the move, so the call does not go through a pointer that is being emptied into
    // its own argument.
    JtagBackend& backend = *link;
    return backend.start_capture(std::move(link), setup, chain);
}

std::optional<CaptureStart> given_lengths_refusal(std::size_t tap_count, const ScanSetup& setup, LinkPtr& link) {
    auto complaint = tap_chain::given_lengths_complaint(tap_count, setup.chain_ir_lengths, setup.chain_target, setup.ir_length);
    if (!complaint) return std::nullopt;
    using Kind = CaptureStartErrorKind;
    return capture_refused(complaint->missing ? Kind::IrLengthsUnknown : Kind::IrLengthsMismatch, std::move(complaint->text),
                           std::move(link));
}

ScanSessionStart open_scan_session(std::uint64_t scans_per_batch, std::uint64_t raw_buffer, std::size_t error_depth,
                                   CaptureDescription description) {
    const ScanChannelSizing sizing = scan_channel_sizing(scans_per_batch, raw_buffer);
    auto [batch_tx, batch_rx] = make_scan_channel(sizing.channel_depth);
    auto [error_tx, error_rx] = platform::make_bounded_channel<std::string>(error_depth);
    auto tally = std::make_shared<ScanTally>();
    // Tally and session statistics both take the sizing's value, not the argument, so they agree
    // on the capacity.
    tally->capacity = sizing.raw_buffer;
    ScanSessionStart out{ScanSession(std::move(batch_rx), std::move(error_rx)),
                         std::move(batch_tx), std::move(error_tx), tally};
    out.session.scans_per_batch = sizing.scans_per_batch;
    out.session.stats.capacity = sizing.raw_buffer;
    out.session.stats.running = true;
    out.session.tally = tally;
    out.session.description = std::move(description);
    return out;
}

}  // namespace qv::backends
