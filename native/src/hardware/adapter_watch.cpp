/*
 * Turns single presence checks, run on a separate thread, into a removal verdict without blocking
 * the caller. One tick starts a check and a later tick collects its answer through a one-slot
 * channel. The copy in watched_ ties the miss count to one adapter, so a changed connection drops
 * the old check and count.
 */
#include "hardware/adapter_watch.h"

#include <thread>

namespace qv::hardware {

AdapterWatch::Launcher AdapterWatch::default_launcher() {
    return [](AdapterDescriptor watched, Sender<AdapterPresence> sender) {
        std::thread(adapter_presence_job, std::move(watched), std::move(sender)).detach();
    };
}

void AdapterWatch::reset() {
    watched_.reset();
    pending_.reset();
    next_due_.reset();
    misses_ = 0;
}

bool AdapterWatch::tick(Clock::time_point now, const std::optional<AdapterDescriptor>& connected,
                        bool hardware_job_running) {
    if (connected != watched_) {
        reset();
        watched_ = connected;
    }
    if (!connected) return false;
    if (hardware_job_running) {
        // A busy cable is never declared removed.
        pending_.reset();
        misses_ = 0;
        return false;
    }
    if (pending_) {
        auto result = pending_->try_recv();
        if (result.empty()) return false;
        pending_.reset();
        if (result.has_value() && *result.value == AdapterPresence::Absent) {
            if (misses_ < 255) ++misses_;
            // Absent, then present, then Absent leaves the count at 1; only an unbroken pair
            // reaches 2.
            if (misses_ >= 2) {
                reset();
                return true;
            }
        } else {
            misses_ = 0;  // present, or the worker ended without an answer
        }
        return false;
    }
    if (next_due_ && now < *next_due_) return false;
    // The second runs from the start of a check, not from its answer.
    next_due_ = now + std::chrono::seconds(1);
    auto [sender, receiver] = make_bounded_channel<AdapterPresence>(1);
    pending_.emplace(std::move(receiver));
    launcher_(*connected, std::move(sender));
    return false;
}

}  // namespace qv::hardware
