/*
 * Captures boundary scans on a worker: each round writes one command for a batch of scans, reads
 * the whole answer, cuts it into single scans and sends them on with estimated times.
 * start_ftdi_capture() opens the session, fills a context and launches run_ftdi_capture(), which
 * sets the transfer timeouts around capture_loop(). The context only points at the connection, so
 * the link that owns it travels with the worker. The loop ends when the running flag clears, when
 * the receiver is gone, or on the first fault, whose text goes to the error channel.
 */
#include "backends/ftdi_mpsse/ftdi_scan_worker.h"

#include <optional>
#include <span>
#include <vector>

#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "backends/ftdi_mpsse/mpsse_scan_commands.h"
#include "backends/scan_session.h"
#include "backends/tap_chain/chain_layout.h"
#include "base/saturating.h"

namespace qv::backends::ftdi_mpsse {
namespace {

// The running flag is looked at only between batches, so a stop may have to wait for a stuck
// transfer. The shorter timeout limits that wait; the longer one is put back when the capture
// ends.
constexpr std::uint32_t kStreamingTimeoutMs = 500;
constexpr std::uint32_t kIdleTimeoutMs = 5000;

std::uint64_t micros_since(std::chrono::steady_clock::time_point origin) {
    const auto now = std::chrono::steady_clock::now();
    // Without this, a negative difference would turn into a huge unsigned time.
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
std::optional<std::string> capture_loop(FtdiWorkerContext& c, const platform::WorkerFlags& flags) {
    const D2xxApi& api = c.connection->api();
    const FtHandle handle = c.connection->handle();
    const MpsseScanGeometry geometry{c.setup.ir_length, c.setup.dr_length};
    bool first_batch = true;
    std::uint64_t received = 0;
    std::uint64_t dropped = 0;
    std::vector<std::uint8_t> readback;

    while (flags.is_running()) {
        const std::uint64_t t0 = micros_since(c.origin);
        // Tested before the command is built, so unsuitable register data ends the capture with a
        // text and no write.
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
        // The chip answers a batch with exactly its scans' bytes. A byte more came from elsewhere
        // and would shift every later scan: the batch is not trusted and the capture ends, keeping
        // what came before.
        std::uint32_t waiting = 0;
        // Unlike in the IDCODE scan, a failed query is let through here; only a reported surplus
        // ends the capture.
        if (api.get_queue_status(handle, &waiting) == kFtOk && waiting > 0)
            return "MPSSE batch read left " + std::to_string(waiting) + " unexpected byte(s) in the receive queue";

        const std::size_t count = c.scans_per_batch;
        const std::uint64_t t1 = micros_since(c.origin);
        const std::uint64_t elapsed = base::sat_sub(t1, t0);
        std::vector<ScanRecord> scans;
        scans.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            // With 40 bytes per scan, scan 2 covers bytes 80 to 119 of the answer.
            const std::span<const std::uint8_t> chunk(readback.data() + k * per_scan, per_scan);
            std::vector<std::uint8_t> dr = rebuild_dr_bytes(chunk, c.setup.dr_length);
            if (c.target.length > 0) dr = tap_chain::take_bits(dr, c.target.offset, c.target.length);
            // `received` still holds the total before this batch, so indexes run on across
            // batches: after 128 scans the next record gets 128. It may therefore be raised only
            // after this loop.
            scans.push_back(ScanRecord{std::move(dr), received + k, spread_scan_time(t0, elapsed, k, count)});
        }
        received = base::sat_add(received, count);
        // The running drop total goes in and the new total comes back, so it is assigned rather
        // than added.
        dropped = send_scan_batch(c.scans, std::move(scans), received, dropped, c.origin, c.capacity,
                                  c.scans_per_batch);
        c.tally->record(received, dropped);
        // With nobody left to take scans this is a normal end: the flag is cleared here and no
        // error text is returned.
        if (!c.scans.tx.receiver_alive()) {
            flags.running->store(false);
            return std::nullopt;
        }
        // Cleared only once a batch has gone through, so just the first command carries the
        // one-time setup.
        first_batch = false;
    }
    return std::nullopt;
}

}  // namespace

// With t0 = 1000, elapsed = 800 and count = 4 the scans get 1200, 1400, 1600 and 1800. Multiplying
// before dividing keeps short batches from rounding down to zero steps; `count` must not be 0.
std::uint64_t spread_scan_time(std::uint64_t t0, std::uint64_t elapsed, std::size_t k, std::size_t count) {
    return base::sat_add(t0, base::sat_mul(elapsed, k + 1) / count);
}

void run_ftdi_capture(FtdiWorkerContext context, const platform::WorkerFlags& flags) {
    const D2xxApi& api = context.connection->api();
    const FtHandle handle = context.connection->handle();
    (void)api.set_timeouts(handle, kStreamingTimeoutMs, kStreamingTimeoutMs);
    if (auto failure = capture_loop(context, flags)) {
        // The channel has room for exactly this one text, so the send cannot wait.
        (void)context.errors.try_send(std::move(*failure));
        // Cleared after the text is queued, so whoever sees the flag down can already find the
        // reason.
        flags.running->store(false);
    }
    (void)api.set_timeouts(handle, kIdleTimeoutMs, kIdleTimeoutMs);
}

CaptureStart start_ftdi_capture(LinkPtr link, const FtdiConnection& connection, const ScanSetup& setup,
                                TargetBits target) {
    ScanSessionStart start = open_scan_session(
        setup.scans_per_batch, setup.raw_buffer, 1,
        CaptureDescription{kFtdiTimestampSource, "Scanning {count} observable pins at {mhz} MHz",
                           format_mhz(connection.tck_hz()), "JTAG scan worker"});
    // The batch size comes from the opened session, not from `setup`. The tally is shared rather
    // than moved, and `start.session` stays intact for the launch below.
    FtdiWorkerContext context{&connection,
                              std::move(start.batches),
                              std::move(start.errors),
                              setup,
                              start.tally->rate_origin,
                              start.session.scans_per_batch,
                              start.tally->capacity,
                              start.tally,
                              target};
    // The context holds the bare address of `connection`, so that object must stay where it is,
    // inside the link, until the worker is done.
    return launch_scan_worker(std::move(start.session), std::move(link), std::move(context), run_ftdi_capture,
                              "Failed to start the JTAG scan worker: ");
}

}  // namespace qv::backends::ftdi_mpsse
