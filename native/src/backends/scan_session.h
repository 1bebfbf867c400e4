#pragma once
// A running capture session as the main window holds it: the receiving ends of the
// worker's channels, the shared flags, the newest statistics and the worker itself.
// The backends (FTDI direct worker, Quartus and Vivado streaming sessions) create
// sessions; the main window only polls them and stops them through `stop_scan_session`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "backends/adapter_connection.h"
#include "platform/channel.h"
#include "backends/scan_batch.h"

namespace qv::backends {

enum class ScanBackend : std::uint8_t { Ftdi = 0, Quartus = 1, Vivado = 2 };

// What joining a worker gives back: the final statistics (with `running` false) or the
// worker's failure text, and for FTDI the device handle on success.
struct ScanWorkerJoin {
    Result<ScanStats, std::string> result = ScanStats{};
    std::optional<FtdiConnection> connection;
};

// The worker thread of one session. `join` must tell the worker to end (streaming
// backends set `stop_requested` before clearing `running`), wait for the thread and
// never wait on the worker's own sends: a worker blocked on a full channel has to
// notice the stop. Called once, on the UI thread.
class ScanWorker {
public:
    virtual ~ScanWorker() = default;
    virtual ScanWorkerJoin join() = 0;
};

struct ScanSession {
    ScanSession(ScanBackend kind, ScanBatchReceiver batch_rx, platform::Receiver<std::string> error_rx)
        : backend(kind), batches(std::move(batch_rx)), final_error(std::move(error_rx)) {}
    ScanSession(ScanSession&&) noexcept = default;
    ScanSession& operator=(ScanSession&&) noexcept = default;

    ScanBackend backend = ScanBackend::Ftdi;
    ScanBatchReceiver batches;
    platform::Receiver<std::string> final_error;  // the worker's failure report(s)
    ScanStats stats;                    // the newest batch's statistics
    ScanSessionShared shared;           // `running` is the worker-running flag
    std::unique_ptr<ScanWorker> worker;
    std::uint64_t scans_per_batch = 1;
    std::uint32_t tck_hz = 0;  // FTDI: handed back with the device at stop
};

// The result of ending a session: the join's result (statistics replaced by those of
// the last batch drained, when one was) and every record still queued, in order.
struct ScanSessionStop {
    Result<ScanStats, std::string> result = ScanStats{};
    std::optional<FtdiConnection> connection;
    std::vector<ScanRecord> leftover;
};

// Joins the worker (a missing worker is a failure), then drains the scan channel.
ScanSessionStop stop_scan_session(ScanSession session);

// How a capture is started on each backend. The main window holds one set; tests put
// their own workers in it.
struct ScanBackendStarters {
    std::function<ScanSession(FtdiConnection connection, const ScanSetup& setup)> ftdi;
    std::function<Result<ScanSession, std::string>(const ScanSetup& setup, std::optional<std::string> cable)>
        quartus;
    std::function<Result<ScanSession, std::string>(const ScanSetup& setup, std::optional<std::string> serial)>
        vivado;
};

// A session shell with its channels sized for `scans_per_batch` / `raw_buffer`: the
// sending ends go to the worker. Error channel depth: 1 for FTDI, 4 for streaming.
struct ScanSessionChannels {
    ScanSession session;
    ScanBatchSender batches;
    platform::Sender<std::string> errors;
};
ScanSessionChannels make_scan_session(ScanBackend backend, std::uint64_t scans_per_batch, std::uint64_t raw_buffer);

}  // namespace qv::backends