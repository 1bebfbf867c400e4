#include "backends/ftdi_mpsse/ftdi_scan_worker.h"

#include <exception>
#include <system_error>
#include <vector>

#include "backends/ftdi_mpsse/mpsse_scan_commands.h"
#include "base/saturating.h"

namespace qv::backends::ftdi_mpsse {
namespace {

constexpr std::uint32_t kStreamingTimeoutMs = 500;
constexpr std::uint32_t kIdleTimeoutMs = 5000;

std::uint64_t micros_since(std::chrono::steady_clock::time_point origin) {
    const auto now = std::chrono::steady_clock::now();
    if (now < origin) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - origin).count());
}

// One D2XX transfer's failure detail: the status name, or how far a timed-out transfer got.
std::optional<std::string> transfer_problem(FtStatus status, std::uint32_t moved, std::uint32_t expected) {
    if (status != kFtOk) return d2xx_status_text(status);
    if (moved < expected) return d2xx_io_timeout_text(moved, expected);
    return std::nullopt;
}

// Runs batches until `running` clears; the error text when the session must end on a fault.
std::optional<std::string> capture_loop(FtdiWorkerContext& c) {
    const D2xxApi& api = c.connection.api();
    const FtHandle handle = c.connection.handle();
    const MpsseScanGeometry geometry{c.setup.ir_length, c.setup.dr_length};
    bool first_batch = true;
    std::uint64_t received = 0;
    std::uint64_t dropped = 0;
    std::vector<std::uint8_t> readback;

    while (c.running->load()) {
        const std::uint64_t t0 = micros_since(c.origin);
        if (auto refused = check_mpsse_scan_data(c.setup.ir_bytes, c.setup.dr_fill, geometry)) return refused;

        std::vector<std::uint8_t> command = build_scan_batch_command(c.setup.ir_bytes, c.setup.dr_fill, geometry,
                                                                     c.scans_per_batch, first_batch);
        const auto to_write = static_cast<std::uint32_t>(command.size());
        std::uint32_t written = 0;
        const FtStatus write_status = api.write(handle, command.data(), to_write, &written);
        if (auto problem = transfer_problem(write_status, written, to_write))
            return "MPSSE batch write failed: " + *problem;

        const std::size_t per_scan = geometry.readback_bytes_per_scan();
        const auto to_read = static_cast<std::uint32_t>(c.scans_per_batch * per_scan);
        readback.assign(to_read, 0);
        std::uint32_t got = 0;
        const FtStatus read_status = api.read(handle, readback.data(), to_read, &got);
        if (auto problem = transfer_problem(read_status, got, to_read)) return "MPSSE batch read failed: " + *problem;

        const std::size_t count = c.scans_per_batch;
        const std::uint64_t t1 = micros_since(c.origin);
        const std::uint64_t elapsed = base::sat_sub(t1, t0);
        std::vector<ScanRecord> scans;
        scans.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::span<const std::uint8_t> chunk(readback.data() + k * per_scan, per_scan);
            scans.push_back(ScanRecord{rebuild_dr_bytes(chunk, c.setup.dr_length), received + k,
                                       spread_scan_time(t0, elapsed, k, count)});
        }
        received = base::sat_add(received, count);
        dropped = send_scan_batch(c.scans, std::move(scans), received, dropped, c.origin, c.capacity,
                                  c.scans_per_batch);
        c.tally->record(received, dropped);
        if (!c.scans.tx.receiver_alive()) {
            c.running->store(false);
            return std::nullopt;
        }
        first_batch = false;
    }
    return std::nullopt;
}

}  // namespace

std::uint64_t spread_scan_time(std::uint64_t t0, std::uint64_t elapsed, std::size_t k, std::size_t count) {
    return base::sat_add(t0, base::sat_mul(elapsed, k + 1) / count);
}

FtdiConnection ftdi_scan_worker(FtdiWorkerContext context) {
    const D2xxApi& api = context.connection.api();
    const FtHandle handle = context.connection.handle();
    (void)api.set_timeouts(handle, kStreamingTimeoutMs, kStreamingTimeoutMs);
    if (auto failure = capture_loop(context)) {
        // The channel has room for exactly this one text, so the send cannot wait.
        (void)context.errors.try_send(std::move(*failure));
        context.running->store(false);
    }
    (void)api.set_timeouts(handle, kIdleTimeoutMs, kIdleTimeoutMs);
    return std::move(context.connection);
}

Result<FtdiScanSession, std::string> spawn_ftdi_scan_worker(std::optional<FtdiConnection>& connection,
                                                            const ScanSetup& setup) {
    if (!connection) return err(std::string("The connected adapter has no native scan backend."));
    const ScanChannelSizing sizing = scan_channel_sizing(setup.scans_per_batch, setup.raw_buffer);
    auto [scan_tx, scan_rx] = make_scan_channel(sizing.channel_depth);
    auto [error_tx, error_rx] = platform::make_bounded_channel<std::string>(1);
    auto running = std::make_shared<std::atomic<bool>>(true);

    const auto origin = std::chrono::steady_clock::now();
    auto tally = std::make_shared<ScanTally>();
    tally->rate_origin = origin;
    tally->capacity = sizing.raw_buffer;
    FtdiScanSession session{std::move(scan_rx), std::move(error_rx), ScanStats{}, running, sizing.scans_per_batch,
                            connection->tck_hz(), tally, {}};
    session.stats.capacity = sizing.raw_buffer;
    session.stats.running = true;

    std::promise<FtdiConnection> promise;
    auto result = promise.get_future();
    FtdiWorkerContext context{std::move(*connection), std::move(scan_tx), std::move(error_tx), setup, running,
                              origin, sizing.scans_per_batch, sizing.raw_buffer, tally};
    connection.reset();
    // The context lives on the heap until the thread takes it, so a failed start can hand the
    // connection back.
    auto pending = std::make_shared<std::optional<FtdiWorkerContext>>(std::move(context));
    try {
        std::thread thread([pending, promise = std::move(promise)]() mutable {
            try {
                promise.set_value(ftdi_scan_worker(std::move(**pending)));
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        });
        session.worker = FtdiScanWorker(std::move(thread), std::move(result), running, session.tck_hz);
    } catch (const std::system_error& e) {
        connection.emplace(std::move((*pending)->connection));
        return err("Failed to start the JTAG scan worker: " + std::string(e.what()));
    }
    return session;
}

FtdiScanWorker::FtdiScanWorker(std::thread thread, std::future<FtdiConnection> result,
                               std::shared_ptr<std::atomic<bool>> running, std::uint32_t tck_hz)
    : thread_(std::move(thread)), result_(std::move(result)), running_(std::move(running)), tck_hz_(tck_hz) {}

FtdiScanWorker& FtdiScanWorker::operator=(FtdiScanWorker&& other) noexcept {
    if (this != &other) {
        stop_and_wait();
        thread_ = std::move(other.thread_);
        result_ = std::move(other.result_);
        running_ = std::move(other.running_);
        tck_hz_ = other.tck_hz_;
    }
    return *this;
}

FtdiScanWorker::~FtdiScanWorker() { stop_and_wait(); }

void FtdiScanWorker::stop_and_wait() {
    if (running_) running_->store(false);
    if (thread_.joinable()) thread_.join();
}

Result<FtdiScanJoin, std::string> FtdiScanWorker::join(const ScanStats& stats) {
    if (running_) running_->store(false);
    if (!thread_.joinable() || !result_.valid()) return err(std::string("JTAG scan worker is missing"));
    thread_.join();
    try {
        FtdiConnection connection = result_.get();
        connection.set_tck_hz(tck_hz_);
        ScanStats final_stats = stats;
        final_stats.running = false;
        return FtdiScanJoin{std::move(connection), final_stats};
    } catch (...) {
        return err(std::string("JTAG scan worker terminated unexpectedly"));
    }
}

Result<FtdiScanJoin, std::string> join_ftdi_scan_worker(FtdiScanSession& session) {
    return session.worker.join(session.stats);
}

}  // namespace qv::backends::ftdi_mpsse