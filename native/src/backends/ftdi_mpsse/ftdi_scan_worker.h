#pragma once
// Boundary-scan capture straight over an FTDI MPSSE adapter. The worker thread owns the D2XX
// handle for the whole session: it loads SAMPLE once, then captures the boundary register in
// batches (one USB write and one USB read each) and sends them as ScanBatch messages. Times come
// from the host clock, spread over each batch.
//
//   auto session = spawn_ftdi_scan_worker(app.ftdi_connection, setup);  // takes the connection
//   ... each frame: session->scans.try_recv(), session->errors.try_recv() ...
//   auto joined = join_ftdi_scan_worker(*session);      // the connection comes back on success
//   auto left = drain_scan_batches(session->scans);

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/result.h"
#include "backends/adapter_connection.h"
#include "platform/channel.h"
#include "backends/scan_batch.h"
#include "backends/scan_tally.h"

namespace qv::backends::ftdi_mpsse {

inline constexpr const char* kFtdiTimestampSource = "ftdi-mpsse-host-estimated";

struct FtdiScanJoin {
    FtdiConnection connection;  // the same handle that went in, TCK as the session kept it
    ScanStats stats;                      // `running` false
};

// The worker thread of one session and the connection it hands back. Dropping a worker that was
// not joined stops it and waits for it (the handle is then closed), so a session can never
// outlive its thread unnoticed.
class FtdiScanWorker {
public:
    FtdiScanWorker() = default;
    FtdiScanWorker(std::thread thread, std::future<FtdiConnection> result,
                   std::shared_ptr<std::atomic<bool>> running, std::uint32_t tck_hz);
    FtdiScanWorker(FtdiScanWorker&&) noexcept = default;
    FtdiScanWorker& operator=(FtdiScanWorker&& other) noexcept;
    ~FtdiScanWorker();

    bool joinable() const { return thread_.joinable(); }
    // Clears `running`, waits for the thread (at most the batch in flight) and returns the
    // connection with `stats` marked stopped, or "JTAG scan worker is missing" /
    // "JTAG scan worker terminated unexpectedly".
    Result<FtdiScanJoin, std::string> join(const ScanStats& stats);

private:
    void stop_and_wait();

    std::thread thread_;
    std::future<FtdiConnection> result_;
    std::shared_ptr<std::atomic<bool>> running_;
    std::uint32_t tck_hz_ = 0;
};

struct FtdiScanSession {
    ScanBatchReceiver scans;
    platform::Receiver<std::string> errors;  // at most one text, then the worker has ended
    ScanStats stats;               // the UI thread's copy; replaced by each batch taken
    std::shared_ptr<std::atomic<bool>> running;
    std::uint64_t scans_per_batch = 1;
    std::uint32_t tck_hz = 0;  // handed back with the connection
    std::shared_ptr<ScanTally> tally;  // the worker's own counts
    FtdiScanWorker worker;
};

// Takes the connection out of `connection` and starts the worker. When the thread cannot be
// started the connection stays where it was and the error text says why.
Result<FtdiScanSession, std::string> spawn_ftdi_scan_worker(std::optional<FtdiConnection>& connection,
                                                            const ScanSetup& setup);

// `session.worker.join(session.stats)`; the caller then drains `session.scans`.
Result<FtdiScanJoin, std::string> join_ftdi_scan_worker(FtdiScanSession& session);

// Time of scan k (from 0) of a batch of `count` that began at t0 and took `elapsed` µs: the last
// is stamped at the end of the read, the first elapsed/count after t0; saturating.
std::uint64_t spread_scan_time(std::uint64_t t0, std::uint64_t elapsed, std::size_t k, std::size_t count);

// The thread body; exposed for the benchmark. Returns the connection it was given.
struct FtdiWorkerContext {
    FtdiConnection connection;
    ScanBatchSender scans;
    platform::Sender<std::string> errors;
    ScanSetup setup;
    std::shared_ptr<std::atomic<bool>> running;
    std::chrono::steady_clock::time_point origin;
    std::uint64_t scans_per_batch = 1;
    std::uint64_t capacity = 1;
    std::shared_ptr<ScanTally> tally;
};
FtdiConnection ftdi_scan_worker(FtdiWorkerContext context);

}  // namespace qv::backends::ftdi_mpsse