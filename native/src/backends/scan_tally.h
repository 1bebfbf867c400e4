#pragma once
// What a scan worker has counted so far, readable from the UI thread at any time: the
// statistics a stop reports when no batch is left to carry them.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "base/saturating.h"
#include "backends/scan_batch.h"

namespace qv::backends {

struct ScanTally {
    std::chrono::steady_clock::time_point rate_origin = std::chrono::steady_clock::now();
    std::uint64_t capacity = 0;
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> dropped{0};

    void record(std::uint64_t received_now, std::uint64_t dropped_now) {
        received.store(received_now);
        dropped.store(dropped_now);
    }

    // The counters as statistics at this moment, `running` false.
    ScanStats stats() const {
        ScanStats out;
        out.received = received.load();
        out.dropped_samples = dropped.load();
        out.capacity = capacity;
        const auto now = std::chrono::steady_clock::now();
        double elapsed = now > rate_origin ? std::chrono::duration<double>(now - rate_origin).count() : 0.0;
        elapsed = elapsed < 1e-6 ? 1e-6 : elapsed;
        out.scans_per_second = static_cast<double>(out.received) / elapsed;
        out.effective_samples_per_second = static_cast<double>(base::sat_sub(out.received, out.dropped_samples)) / elapsed;
        return out;
    }
};

}  // namespace qv::backends