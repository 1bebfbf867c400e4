/*
 * Runs a boundary-scan capture on a worker that asks OpenOCD for one batch of scans after another
 * and passes them on with estimated times. start_openocd_capture refuses a bad setup before
 * opening a session, then hands the queues and the shared tally to run_capture in a WorkerContext.
 * The worker prepares the device once and loops until it is stopped, a read fails or the receiver
 * is gone.
 */
#include "backends/openocd_jtag/openocd_capture.h"

#include <chrono>
#include <optional>

#include "base/saturating.h"
#include "backends/tool_session/tool_runs.h"

namespace qv::backends::openocd_jtag {
namespace {

using Clock = std::chrono::steady_clock;

// Reports queued for the window; it stops the capture on the first it reads.
constexpr std::size_t kErrorDepth = 2;

// The link is a plain pointer and is not owned here. The owner goes to launch_scan_worker beside
// this context, and the link must stay alive until run_capture returns.
struct WorkerContext {
    OpenOcdJtagLink* link;
    std::size_t position;
    ScanSetup setup;
    ScanBatchSender scans;
    platform::Sender<std::string> errors;
    std::uint64_t scans_per_batch;
    std::uint64_t capacity;
    std::shared_ptr<ScanTally> tally;
};

std::uint64_t micros_since(Clock::time_point origin) {
    const auto now = Clock::now();
    // An origin still in the future gives 0, since a negative duration cast to unsigned would
    // become a huge time.
    return now > origin ? static_cast<std::uint64_t>(
                              std::chrono::duration_cast<std::chrono::microseconds>(now - origin).count())
                        : 0;
}

// Why the capture cannot go on: openocd's own end when it has gone, a scan OpenOCD could not
// make (the cable pulled out, the board switched off), else the link's failure.
std::string failure_text(OpenOcdJtagLink& link, const JtagLinkError& error) {
    // Asked first because a process that has exited also shows up as a link failure, and its exit
    // status says more.
    if (auto status = link.exit_status())
        return JtagLinkError(JtagLinkErrorKind::ExitedDuringCapture, tool_session::exit_status_text(*status)).message();
    if (error.kind == JtagLinkErrorKind::CommandFailed)
        return JtagLinkError(JtagLinkErrorKind::ScanFailedDuringCapture, error.detail).message();
    return error.message();
}

void run_capture(WorkerContext c, const platform::WorkerFlags& flags) {
    std::optional<std::string> failure;
    if (auto prepared = c.link->prepare_scans(c.position, c.setup.ir_bytes, c.setup.ir_length, c.setup.dr_fill,
                                              c.setup.dr_length);
        !prepared) {
        failure = failure_text(*c.link, prepared.error());
    }
    const auto origin = c.tally->rate_origin;
    std::uint64_t received = 0;
    std::uint64_t dropped = 0;
    // A failed preparation skips the loop and goes straight to the reporting below.
    while (!failure && flags.is_running()) {
        const std::uint64_t t0 = micros_since(origin);
        auto registers = c.link->read_scans(c.scans_per_batch);
        if (!registers) {
            failure = failure_text(*c.link, registers.error());
            break;
        }
        // The batch's scans are spread evenly over the round trip that carried them.
        const std::uint64_t elapsed = base::sat_sub(micros_since(origin), t0);
        const std::size_t count = registers->size();
        std::vector<ScanRecord> scans;
        scans.reserve(count);
        // Scan k gets the end of its share of the round trip. With t0 1000, elapsed 400 and 4
        // scans, the times are 1100, 1200, 1300 and 1400. An empty batch never reaches the
        // division by count.
        for (std::size_t k = 0; k < count; ++k)
            scans.push_back(ScanRecord{std::move((*registers)[k]), received + k,
                                       base::sat_add(t0, base::sat_mul(elapsed, k + 1) / count)});
        received = base::sat_add(received, count);
        // The running drop total goes in and comes back updated; received already includes this
        // batch, whether or not it gets through.
        dropped = send_scan_batch(c.scans, std::move(scans), received, dropped, origin, c.capacity, c.scans_per_batch);
        c.tally->record(received, dropped);
        // A vanished receiver ends the capture quietly: failure stays empty, so no error is sent.
        if (!c.scans.tx.receiver_alive()) break;
    }
    // A failure after a requested stop is not reported. Otherwise ended_by_itself is set and the
    // error queued before running is cleared, so a reader that sees the worker finished can
    // already find the reason.
    if (failure && !flags.stop_was_requested()) {
        flags.ended_by_itself->store(true);
        (void)c.errors.try_send(std::move(*failure));
    }
    flags.running->store(false);
}

}  // namespace

CaptureStart start_openocd_capture(OpenOcdJtagLink& link, std::size_t position, const ScanSetup& setup, LinkPtr owner) {
    if (auto refused = check_scan_register_data(setup))
        return capture_refused(CaptureStartErrorKind::StartFailed, *refused, std::move(owner));
    // Checked before the position so that an undeclared chain gets its own message instead of a
    // complaint about the position.
    if (link.declared_chain().empty())
        return capture_refused(CaptureStartErrorKind::StartFailed,
                               JtagLinkError(JtagLinkErrorKind::ChainNotDeclared).message(), std::move(owner));
    // Positions are 1-based: a chain of three devices accepts 1 to 3.
    if (position == 0 || position > link.declared_chain().size())
        return capture_refused(CaptureStartErrorKind::StartFailed,
                               JtagLinkError(JtagLinkErrorKind::NoSuchTap, std::to_string(position)).message(),
                               std::move(owner));
    ScanSessionStart start =
        open_scan_session(setup.scans_per_batch, setup.raw_buffer, kErrorDepth,
                          CaptureDescription{kOpenOcdTimestampSource,
                                             "Scanning {count} observable pins through OpenOCD", "",
                                             "OpenOCD scan worker"});
    // Setup is copied, so the worker does not depend on the caller's reference. The batch size
    // comes from the opened session, and the tally is shared while both senders are moved.
    WorkerContext context{&link,
                          position,
                          setup,
                          std::move(start.batches),
                          std::move(start.errors),
                          start.session.scans_per_batch,
                          start.tally->capacity,
                          start.tally};
    // The session is moved only now, after the context has read its batch size.
    return launch_scan_worker(std::move(start.session), std::move(owner), std::move(context), run_capture,
                              "Failed to start the OpenOCD scan worker: ");
}

}  // namespace qv::backends::openocd_jtag
