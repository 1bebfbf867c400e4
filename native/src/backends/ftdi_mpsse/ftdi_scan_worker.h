#pragma once
// Boundary-scan capture straight over an FTDI MPSSE adapter. The session's worker holds the FTDI
// backend, and with it the D2XX handle, for the whole session: it loads SAMPLE once, then captures
// the boundary register in batches (one USB write and one USB read each) and sends them as
// ScanBatch messages. Times come from the host clock, spread over each batch.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "backends/backend.h"
#include "backends/ftdi_mpsse/ftdi_connection.h"
#include "backends/scan_batch.h"
#include "backends/scan_tally.h"
#include "platform/worker_thread.h"
#include "platform/channel.h"

namespace qv::backends::ftdi_mpsse {

inline constexpr const char* kFtdiTimestampSource = "ftdi-mpsse-host-estimated";

// Where the device's register sits in each scan of a longer chain: `length` bits from `offset`.
struct TargetBits {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;  // 0: the whole scan
};

// Starts a capture over `connection`, which belongs to `link`: the link travels with the worker
// and comes back at the stop. `setup` holds the whole chain's registers; the scans sent on hold
// only `target`'s bits.
CaptureStart start_ftdi_capture(LinkPtr link, const FtdiConnection& connection, const ScanSetup& setup,
                                TargetBits target = {});

// Time of scan k (from 0) of a batch of `count` that began at t0 and took `elapsed` µs: the last
// is stamped at the end of the read, the first elapsed/count after t0; saturating.
std::uint64_t spread_scan_time(std::uint64_t t0, std::uint64_t elapsed, std::size_t k, std::size_t count);

// What the worker body works with; the connection stays owned by the link travelling with it.
struct FtdiWorkerContext {
    const FtdiConnection* connection = nullptr;
    ScanBatchSender scans;
    platform::Sender<std::string> errors;  // room for exactly one text
    ScanSetup setup;
    std::chrono::steady_clock::time_point origin;
    std::uint64_t scans_per_batch = 1;
    std::uint64_t capacity = 1;
    std::shared_ptr<ScanTally> tally;
    TargetBits target;
};

// The worker body: captures until a stop, or ends on the first fault with its one text.
void run_ftdi_capture(FtdiWorkerContext context, const platform::WorkerFlags& flags);

}  // namespace qv::backends::ftdi_mpsse
