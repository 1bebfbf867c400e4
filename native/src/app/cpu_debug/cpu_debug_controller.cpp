/*
 * Runs the debug port read on a detached worker and brings its single result back to the frame
 * thread through a oneshot channel. While a read is pending, the state holds the receiver and the
 * cable name; poll empties that slot before it files the outcome, so a new read can start whether
 * the old one succeeded or failed.
 */
#include "app/cpu_debug/cpu_debug_controller.h"

#include <chrono>
#include <thread>

#include "app/frame/frame_context.h"
#include "i18n/translate.h"
#include "platform/clock.h"

namespace qv::app {

// Expects no read to be pending: assigning state_.read would discard the earlier receiver, and
// with it that read's result.
void CpuDebugController::start_read(std::string cable, backends::CableLeaseToken lease) {
    services_.log(LogLevel::Info, "CPU debug: reading the DE1-SoC HPS debug port through " + cable + " (read-only).");
    state_.error.clear();
    auto [sender, receiver] = platform::make_oneshot<board::hps::HpsReadResult>();
    // The worker owns its copy of the cable name, the sender and the lease, and touches nothing of
    // the controller. The name is copied because the state still needs it; the lambda is mutable
    // so that the other two can be moved on into the job.
    std::thread([cable, sender = std::move(sender), lease = std::move(lease)]() mutable {
        board::hps::hps_debug_read_job(cable, std::move(lease), std::move(sender));
    }).detach();
    state_.read = HpsDebugRead{std::move(receiver), std::move(cable)};
}

void CpuDebugController::poll(FrameContext& ctx) {
    if (!state_.read) return;
    auto message = state_.read->receiver.try_recv();
    if (message.empty()) {
        ctx.request_repaint_after(std::chrono::milliseconds(100));
        return;
    }
    // The name is taken out first because the reset destroys it.
    std::string cable = std::move(state_.read->cable);
    state_.read.reset();
    if (message.disconnected()) {
        // The job ended without its one result: end the read rather than refuse every later one.
        state_.error = i18n::translate_fill(services_.chinese(), "Could not read the debug port: {error}",
                                            {{"error", "the read stopped without a result"}});
        return;
    }
    // The message holds a result that can itself be an error, hence the second test. An error
    // leaves last_read as it was.
    if (*message.value) {
        state_.error.clear();
        state_.last_read = HpsLastRead{platform::format_local_time("%H:%M:%S", std::chrono::system_clock::now()),
                                       std::move(cable), message.value->value()};
    } else {
        state_.error = i18n::translate_fill(services_.chinese(), "Could not read the debug port: {error}",
                                            {{"error", message.value->error()}});
    }
}

}  // namespace qv::app
