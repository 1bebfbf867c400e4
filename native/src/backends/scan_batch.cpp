/*
 * Moves scans from a capture worker to its reader in batches through a bounded queue, and checks
 * the setup and queue size beforehand. Sender and receiver share a gauge of queued batches:
 * sending raises it, and receiving through ScanBatchReceiver::try_recv lowers it. A full queue
 * costs the new batch and does not block the worker.
 */
#include "backends/scan_batch.h"

#include <algorithm>

#include "base/saturating.h"

namespace qv::backends {

ScanChannelSizing scan_channel_sizing(std::uint64_t scans_per_batch, std::uint64_t raw_buffer) {
    const std::uint64_t per_batch = std::clamp<std::uint64_t>(scans_per_batch, 1, 256);
    const std::uint64_t buffer = std::clamp<std::uint64_t>(raw_buffer, per_batch, 1'000'000);
    // Rounds up so the queue holds the whole buffer: 1000 scans in batches of 64 need (1000 + 63)
    // / 64 = 16 batches. The cap of 4096 can leave less room than the buffer asks for.
    const std::uint64_t depth = std::clamp<std::uint64_t>((buffer + per_batch - 1) / per_batch, 1, 4096);
    return {per_batch, buffer, depth};
}

std::optional<std::string> check_scan_register_data(const ScanSetup& setup) {
    // Whole bytes, rounded up: 9 bits need 2. Widening before the addition keeps a very large bit
    // count from wrapping on 64-bit systems.
    const auto bytes_for = [](std::uint32_t bits) { return (static_cast<std::size_t>(bits) + 7) / 8; };
    if (setup.ir_length == 0 || setup.ir_bytes.size() < bytes_for(setup.ir_length))
        return std::string("Invalid IR data for scan session");
    if (setup.dr_length == 0 || setup.dr_fill.size() < bytes_for(setup.dr_length))
        return std::string("Invalid DR data for scan session");
    return std::nullopt;
}

std::uint64_t send_scan_batch(ScanBatchSender& sender, std::vector<ScanRecord> scans,
                              std::uint64_t received, std::uint64_t dropped,
                              std::chrono::steady_clock::time_point rate_origin,
                              std::uint64_t capacity, std::uint64_t scans_per_batch) {
    const auto now = std::chrono::steady_clock::now();
    double elapsed = 0.0;
    if (now > rate_origin) elapsed = std::chrono::duration<double>(now - rate_origin).count();
    // At least a microsecond, so the divisions below cannot divide by zero.
    elapsed = std::max(elapsed, 1e-6);
    ScanBatch batch;
    batch.stats.received = received;
    // Both rates are averages since rate_origin: 1000 received and 100 dropped in 2 seconds give
    // 500 and 450.
    batch.stats.scans_per_second = static_cast<double>(received) / elapsed;
    batch.stats.effective_samples_per_second = static_cast<double>(base::sat_sub(received, dropped)) / elapsed;
    batch.stats.buffered_samples = base::sat_mul(sender.queued->load(), scans_per_batch);
    batch.stats.capacity = capacity;
    batch.stats.dropped_samples = dropped;
    batch.stats.running = true;
    batch.stats.paused = false;
    // Taken before the move, because a full queue needs the count afterwards.
    const std::uint64_t count = scans.size();
    batch.scans = std::move(scans);
    // Counted before the send so the receiver never sees the gauge go below zero.
    sender.queued->fetch_add(1);
    const platform::TrySend sent = sender.tx.try_send(std::move(batch));
    if (sent != platform::TrySend::Sent) sender.queued->fetch_sub(1);
    switch (sent) {
        case platform::TrySend::Sent: return dropped;
        // The caller must pass this total into its next call. The lost batch took its own
        // statistics with it, so the loss first shows in a later one.
        case platform::TrySend::Full: return base::sat_add(dropped, count);
        case platform::TrySend::Disconnected: return dropped;
    }
    return dropped;
}

std::pair<ScanBatchSender, ScanBatchReceiver> make_scan_channel(std::uint64_t depth) {
    auto [tx, rx] = platform::make_bounded_channel<ScanBatch>(static_cast<std::size_t>(depth));
    auto gauge = std::make_shared<std::atomic<std::uint64_t>>(0);
    return {ScanBatchSender{std::move(tx), gauge}, ScanBatchReceiver{std::move(rx), gauge}};
}

platform::TryRecv<ScanBatch> ScanBatchReceiver::try_recv() {
    auto next = rx.try_recv();
    // Only a batch really taken lowers the gauge; reading rx directly would leave it too high.
    if (next.has_value()) queued->fetch_sub(1);
    return next;
}

DrainedScans drain_scan_batches(ScanBatchReceiver& receiver) {
    DrainedScans out;
    for (;;) {
        auto next = receiver.try_recv();
        if (!next.has_value()) break;
        ScanBatch batch = std::move(*next);
        for (auto& s : batch.scans) out.scans.push_back(std::move(s));
        // Each batch overwrites the statistics, so the newest remain. When nothing was queued they
        // keep their initial value.
        out.last_stats = batch.stats;
    }
    return out;
}

}  // namespace qv::backends
