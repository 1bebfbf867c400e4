#include "backends/scan_session.h"

namespace qv::backends {

ScanSessionStop stop_scan_session(ScanSession session) {
    ScanSessionStop out;
    // A streaming worker must see the request before it sees `running` cleared, or it takes the
    // stop for the tool dying and reports it.
    session.shared.stop_requested->store(true);
    session.shared.running->store(false);
    if (session.worker) {
        auto joined = session.worker->join();
        out.result = std::move(joined.result);
        out.connection = std::move(joined.connection);
        session.worker.reset();
    } else {
        out.result = err(std::string("Boundary scan worker is missing."));
    }
    auto drained = drain_scan_batches(session.batches);
    out.leftover = std::move(drained.scans);
    if (out.result.ok() && drained.last_stats) {
        out.result.value() = *drained.last_stats;
        out.result.value().running = false;
    }
    return out;
}

ScanSessionChannels make_scan_session(ScanBackend backend, std::uint64_t scans_per_batch, std::uint64_t raw_buffer) {
    const auto sizing = scan_channel_sizing(scans_per_batch, raw_buffer);
    auto [batch_tx, batch_rx] = make_scan_channel(sizing.channel_depth);
    auto [error_tx, error_rx] = platform::make_bounded_channel<std::string>(backend == ScanBackend::Ftdi ? 1 : 4);
    ScanSessionChannels out{ScanSession(backend, std::move(batch_rx), std::move(error_rx)), std::move(batch_tx),
                            std::move(error_tx)};
    out.session.scans_per_batch = sizing.scans_per_batch;
    out.session.stats.capacity = sizing.raw_buffer;
    out.session.stats.running = true;
    return out;
}

}  // namespace qv::backends