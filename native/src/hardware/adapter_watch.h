#pragma once
// The presence watch of the connected cable: at most one check at a time, at most one a second,
// none while another hardware job holds the adapter; two Absent results in a row mean the cable
// was removed.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "hardware/adapter_descriptor.h"
#include "hardware/adapter_enumeration.h"
#include "platform/channel.h"

namespace qv::hardware {

inline constexpr const char* kCableRemovedText =
    "USB cable removed. Waveform preserved; reconnect and read IDCODE before scanning.";

class AdapterWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Starts one check on its own thread; tests pass a synchronous stand-in.
    using Launcher = std::function<void(AdapterDescriptor, Sender<AdapterPresence>)>;

    explicit AdapterWatch(Launcher launcher = default_launcher()) : launcher_(std::move(launcher)) {}

    // Forgets the watched copy, a pending check, the due time and the miss count.
    void reset();

    // One frame's work. Returns true when the cable counts as removed (the caller then stops the
    // capture, closes the connection and reports kCableRemovedText); the watch is reset then.
    bool tick(Clock::time_point now, const std::optional<AdapterDescriptor>& connected, bool hardware_job_running);

    std::uint8_t misses() const { return misses_; }
    bool check_pending() const { return pending_.has_value(); }

    static Launcher default_launcher();

private:
    Launcher launcher_;
    std::optional<AdapterDescriptor> watched_;
    std::optional<Receiver<AdapterPresence>> pending_;
    std::optional<Clock::time_point> next_due_;
    std::uint8_t misses_ = 0;
};

}  // namespace qv::hardware
