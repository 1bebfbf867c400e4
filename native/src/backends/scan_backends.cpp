/*
 * Starts the capture backends and gives them one common shape, a ScanSession with channels, shared
 * flags and a worker to join. The wrappers hide that an FTDI join hands back its connection while
 * a tool join yields statistics only. A failed FTDI start still returns a session, whereas the
 * Quartus and Vivado starters return the error itself.
 */
#include "backends/scan_backends.h"

#include "backends/ftdi_mpsse/ftdi_scan_worker.h"
#include "backends/tool_session/tool_scan_session.h"

namespace qv::backends {
namespace {

// Keeps the FTDI worker and its tally together until the join. The tally is shared with the
// running side, so the totals are read when join is called.
class FtdiBackendWorker final : public ScanWorker {
public:
    FtdiBackendWorker(ftdi_mpsse::FtdiScanWorker worker, std::shared_ptr<const ScanTally> tally)
        : worker_(std::move(worker)), tally_(std::move(tally)) {}

    ScanWorkerJoin join() override {
        ScanWorkerJoin out;
        auto joined = worker_.join(tally_->stats());
        if (!joined) {
            // On failure the connection stays unset, so the caller has none to reuse.
            out.result = err(std::move(joined).error());
            return out;
        }
        out.result = joined->stats;
        // Gives the open connection back, ready for another capture.
        out.connection.emplace(std::move(joined->connection));
        return out;
    }

private:
    ftdi_mpsse::FtdiScanWorker worker_;
    std::shared_ptr<const ScanTally> tally_;
};

class ToolBackendWorker final : public ScanWorker {
public:
    ToolBackendWorker(tool_session::ExternalScanWorker worker, std::shared_ptr<const ScanTally> tally)
        : worker_(std::move(worker)), tally_(std::move(tally)) {}

    // The window reads the worker's reports itself each frame, so the join does not take them.
    ScanWorkerJoin join() override {
        ScanWorkerJoin out;
        auto joined = worker_.join(tally_->stats(), nullptr);
        if (joined) out.result = *joined;
        else out.result = err(std::move(joined).error());
        return out;
    }

private:
    tool_session::ExternalScanWorker worker_;
    std::shared_ptr<const ScanTally> tally_;
};

// Takes a started tool session apart. Channels and worker are moved out, while the flags and
// statistics remain shared with it, so a stop request set on the new session reaches the worker.
ScanSession wrap_tool_session(tool_session::ExternalScanSession started) {
    ScanSession session(started.tool == tool_session::StreamTool::Quartus ? ScanBackend::Quartus : ScanBackend::Vivado,
                        std::move(started.scans), std::move(started.errors));
    session.stats = started.stats;
    session.shared.running = started.running;
    session.shared.stop_requested = started.stop_requested;
    session.scans_per_batch = started.scans_per_batch;
    session.worker = std::make_unique<ToolBackendWorker>(std::move(started.worker), started.tally);
    return session;
}

}  // namespace

ScanSession start_ftdi_backend(FtdiConnection connection, const ScanSetup& setup) {
    // The worker start takes the optional by reference, so it can take the connection out or leave
    // it there when it fails.
    std::optional<FtdiConnection> slot(std::move(connection));
    auto started = ftdi_mpsse::spawn_ftdi_scan_worker(slot, setup);
    if (!started) {
        // No worker: a session whose worker has already ended with the reason, so the next frame
        // ends the capture through the usual fault path.
        ScanSessionChannels shell = make_scan_session(ScanBackend::Ftdi, setup.scans_per_batch, setup.raw_buffer);
        (void)shell.errors.try_send(started.error());
        // Cleared after the error is queued, so a reader that sees the session ended can already
        // find the reason.
        shell.session.shared.running->store(false);
        // The clock rate is known only if the failed start left the connection in the slot.
        shell.session.tck_hz = slot ? slot->tck_hz() : 0;
        return std::move(shell.session);
    }
    ftdi_mpsse::FtdiScanSession& s = *started;
    ScanSession session(ScanBackend::Ftdi, std::move(s.scans), std::move(s.errors));
    session.stats = s.stats;
    session.shared.running = s.running;
    session.scans_per_batch = s.scans_per_batch;
    session.tck_hz = s.tck_hz;
    // The tally is copied as a shared pointer, so worker and wrapper count on the same object.
    session.worker = std::make_unique<FtdiBackendWorker>(std::move(s.worker), s.tally);
    return session;
}

Result<ScanSession, std::string> start_quartus_backend(const ScanSetup& setup, std::optional<std::string> cable) {
    auto started = tool_session::start_quartus_stream_session(setup, cable);
    if (!started) return err(std::move(started).error());
    return wrap_tool_session(std::move(started).value());
}

Result<ScanSession, std::string> start_vivado_backend(const ScanSetup& setup, std::optional<std::string> serial) {
    auto started = tool_session::start_vivado_stream_session(setup, serial);
    if (!started) return err(std::move(started).error());
    return wrap_tool_session(std::move(started).value());
}

ScanBackendStarters default_scan_backends() {
    return ScanBackendStarters{start_ftdi_backend, start_quartus_backend, start_vivado_backend};
}

}  // namespace qv::backends
