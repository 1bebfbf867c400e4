#pragma once
// What a scan worker hands to the UI thread: batches of captured boundary
// registers with running statistics, on one bounded channel per session.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/channel.h"

namespace qv::backends {

struct ScanRecord {
    std::vector<std::uint8_t> dr_bytes;  // boundary-register bit k = bit (k%8) of byte (k/8)
    std::uint64_t scan_index = 0;
    std::uint64_t time_us = 0;
};

struct ScanStats {
    std::uint64_t received = 0;
    double scans_per_second = 0.0;
    double effective_samples_per_second = 0.0;
    std::uint64_t buffered_samples = 0;
    std::uint64_t capacity = 0;
    std::uint64_t dropped_samples = 0;
    bool running = false;
    bool paused = false;
};

struct ScanBatch {
    std::vector<ScanRecord> scans;
    ScanStats stats;
};

struct ScanSetup {
    std::vector<std::uint8_t> ir_bytes;
    std::vector<std::uint8_t> dr_fill;
    std::uint64_t scans_per_batch = 64;
    std::uint64_t raw_buffer = 32768;
    std::uint32_t ir_length = 0;
    std::uint32_t dr_length = 0;
    // For links that shift the whole chain themselves: every listed TAP's IR length from the TDI
    // end, and which of them is the device above (its IR is ir_length bits).
    std::vector<std::uint32_t> chain_ir_lengths;
    std::size_t chain_target = 0;
};

struct ScanChannelSizing {
    std::uint64_t scans_per_batch;
    std::uint64_t raw_buffer;
    std::uint64_t channel_depth;
};

ScanChannelSizing scan_channel_sizing(std::uint64_t scans_per_batch, std::uint64_t raw_buffer);

// Nothing, or "Invalid IR data for scan session" / "Invalid DR data for scan session".
std::optional<std::string> check_scan_register_data(const ScanSetup& setup);

// The scan channel with a gauge of batches waiting in it (the statistics report
// it as buffered samples).
struct ScanBatchSender {
    platform::Sender<ScanBatch> tx;
    std::shared_ptr<std::atomic<std::uint64_t>> queued;
};
struct ScanBatchReceiver {
    platform::Receiver<ScanBatch> rx;
    std::shared_ptr<std::atomic<std::uint64_t>> queued;
    platform::TryRecv<ScanBatch> try_recv();
    std::uint64_t batches_queued() const { return queued->load(); }
};
std::pair<ScanBatchSender, ScanBatchReceiver> make_scan_channel(std::uint64_t depth);

// Sends without waiting; returns the new dropped count (grown by the batch's
// scans when the channel was full).
std::uint64_t send_scan_batch(ScanBatchSender& sender, std::vector<ScanRecord> scans,
                              std::uint64_t received, std::uint64_t dropped,
                              std::chrono::steady_clock::time_point rate_origin,
                              std::uint64_t capacity, std::uint64_t scans_per_batch);

struct DrainedScans {
    std::vector<ScanRecord> scans;
    std::optional<ScanStats> last_stats;
};
DrainedScans drain_scan_batches(ScanBatchReceiver& receiver);

// The channels and flags one capture session shares between the UI thread and its worker.
struct ScanSessionShared {
    std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> stop_requested = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace qv::backends