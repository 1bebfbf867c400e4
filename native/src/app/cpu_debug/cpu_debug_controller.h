#pragma once
// The CPU Debug tab's subsystem: one read of the DE1-SoC HPS debug port at a time on a worker
// thread, its result taken each frame, and the last good read and the last error kept for the
// tab and for agents. Whether a read may start is decided with the rest of the application
// (cpu_debug_operations.h).

#include "app/controller.h"
#include "app/shared_services.h"
#include "backends/cable_lease.h"
#include "board/hps/hps_debug_read.h"

#include <optional>
#include <string>

namespace qv::app {

struct HpsDebugRead {
    platform::OneshotReceiver<board::hps::HpsReadResult> receiver;
    std::string cable;
};

struct HpsLastRead {
    std::string read_at;  // local "%H:%M:%S" when the result was taken
    std::string cable;
    board::hps::HpsDebugPortSnapshot snapshot;
};

struct CpuDebugState {
    std::optional<HpsDebugRead> read;
    std::string error;  // the card's red line; empty = none
    std::optional<HpsLastRead> last_read;
};

class CpuDebugController final : public Controller {
public:
    explicit CpuDebugController(SharedServices& services) : services_(services) {}

    // Takes the running read's result, if it has come.
    void poll(FrameContext& ctx) override;
    bool wants_fast_frames() const override { return state_.read.has_value(); }

    const CpuDebugState& state() const { return state_; }
    // Starts the read through `cable`, holding the JTAG cable until it ends.
    void start_read(std::string cable, backends::CableLeaseToken lease);
    // The package was removed: the last read goes.
    void forget_last_read() { state_.last_read.reset(); }

private:
    SharedServices& services_;
    CpuDebugState state_;
};

}  // namespace qv::app
