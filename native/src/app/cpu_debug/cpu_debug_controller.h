#pragma once
// The CPU Debug tab's subsystem: one read of the DE1-SoC HPS debug port at a time on a worker
// thread, its result taken each frame, and the last good read and the last error kept for the
// tab and for agents. Whether a read may start is read from the adapters: the identified chain
// and the cable's lease.

#include "app/adapters/adapters_controller.h"
#include "app/controller.h"
#include "app/shared_services.h"
#include "backends/cable_lease.h"
#include "base/result.h"
#include "board/hps/hps_debug_read.h"

#include <optional>
#include <string>
#include <string_view>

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
    CpuDebugController(SharedServices& services, AdaptersController& adapters) : services_(services), adapters_(adapters) {}

    // Takes the running read's result, if it has come.
    void poll(FrameContext& ctx) override;
    bool wants_fast_frames() const override { return state_.read.has_value(); }

    const CpuDebugState& state() const { return state_; }
    // The cable the read would go through: the identified chain's cable when the chain is the
    // DE1-SoC and a cable is named.
    std::optional<std::string> hps_chain_cable() const;
    // Nothing when a read may start, else the refusal (English).
    std::optional<std::string_view> check_read_allowed() const;
    // Starts the read through the chain's cable, holding the JTAG cable until it ends; the
    // refusal unchanged otherwise.
    Status<std::string_view> start_hps_read();
    // Starts the read through `cable`, holding the JTAG cable until it ends.
    void start_read(std::string cable, backends::CableLeaseToken lease);
    // The package was removed: the last read goes.
    void forget_last_read() { state_.last_read.reset(); }

private:
    SharedServices& services_;
    AdaptersController& adapters_;
    CpuDebugState state_;
};

}  // namespace qv::app
