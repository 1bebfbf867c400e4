// The USB cable watch: notices a connected cable that was pulled out.
#include "app/adapters/adapters_controller.h"

#include <thread>

namespace qv::app {

AdapterIdentity adapter_identity(const backends::AdapterDescriptor& adapter) {
    return AdapterIdentity{adapter.name,
                           adapter.serial_number,
                           adapter.vid,
                           adapter.pid,
                           adapter.bus,
                           adapter.port,
                           adapter.kind};
}

// Called once per frame and never waits: it collects a finished probe, starts the next when due,
// and returns true once two answers in a row were Absent.
bool AdaptersController::watch_usb_cable() {
    CableWatch& watch = state_.cable_watch;
    std::optional<AdapterIdentity> current;
    if (state_.connected_adapter) current = adapter_identity(*state_.connected_adapter);
    // Covers connecting, disconnecting and swapping. Dropping the receiver discards an answer
    // still under way, so a result about the previous cable cannot count against the new one.
    if (current != watch.identity) {
        watch.identity = current;
        watch.probe.reset();
        watch.absent_count = 0;
        watch.next_probe_at.reset();
    }
    // A chain read holds the cable and its link: the probe would only see it busy.
    if (state_.cable_lease.holder() == backends::CableHolder::ChainRead) {
        watch.probe.reset();
        watch.absent_count = 0;
        return false;
    }
    if (!state_.connected_adapter) return false;

    if (watch.probe) {
        auto answer = watch.probe->try_recv();
        if (answer.empty()) return false;
        watch.probe.reset();
        // Any other outcome, including a probe that ended without an answer, clears the count, so
        // one odd reading does not report a pulled cable.
        if (answer.has_value() && *answer == backends::AdapterPresence::Absent) {
            // The count stops at 255 because its 8-bit type would wrap to 0 and make a missing
            // cable look present again.
            watch.absent_count = watch.absent_count == 255 ? 255 : watch.absent_count + 1;
            if (watch.absent_count >= 2) return true;
        } else {
            watch.absent_count = 0;
        }
    }
    const auto now = std::chrono::steady_clock::now();
    // Probe starts are at least one second apart, and a pending probe has already returned above,
    // so the watch awaits one answer at a time.
    if (watch.next_probe_at && now < *watch.next_probe_at) return false;
    auto [tx, rx] = platform::make_bounded_channel<backends::AdapterPresence>(1);
    watch.probe = std::move(rx);
    watch.next_probe_at = now + std::chrono::seconds(1);
    const PresenceProbe probe = state_.presence_probe ? state_.presence_probe : PresenceProbe(backends::adapter_presence_job);
    // The detached thread gets its own copies of the probe and descriptor plus the sender, so it
    // does not touch state_ and may outlive this connection.
    std::thread(probe, *state_.connected_adapter, std::move(tx)).detach();
    return false;
}

}  // namespace qv::app
