#pragma once
// The MCU tab's subsystem: lists debug probes and core types, opens and closes the one MCU debug
// session, picks up its connect outcome each frame, and reads core 0's state and memory words
// through it. Reads wait for the worker on the UI thread, at most three seconds each.

#include "app/controller.h"
#include "app/mcu/mcu_agent_reads.h"
#include "app/mcu/mcu_debug_state.h"
#include "app/shared_services.h"
#include "base/result.h"
#include "debug/mcu_probe_library.h"

#include <cstdint>
#include <string>

namespace qv::app {

class McuDebugController final : public Controller {
public:
    McuDebugController(SharedServices& services, debug::McuProbeLibrary library);

    // The connect outcome of a Connecting session (and the first core-state read after it).
    void poll(FrameContext& ctx) override;
    bool wants_fast_frames() const override;
    // Closes the session without a log line.
    void on_exit() override { state_.session.reset(); }

    McuDebugState& state() { return state_; }
    const McuDebugState& state() const { return state_; }

    void list_debug_probes();
    // Once, while the list is empty.
    void load_core_types();
    // Starts a session for the selected probe and the chosen core type; nothing without a
    // selection inside the list.
    void connect_mcu();
    // Closes the session (waiting for its worker), forgets the reads and logs the close; nothing
    // without a session.
    void disconnect();

    // Stores a state read in core_state; the error is the text to show.
    Result<McuCoreState, std::string> read_mcu_core_state();
    // Checks, reads and stores the words; the error is the text to show.
    Status<std::string> read_mcu_memory(std::uint64_t address, std::uint64_t count);
    // "Not an address: {text}" in the window's language on failure.
    Result<std::uint64_t, std::string> parse_mcu_address(std::string_view text) const;

    // What an agent reads the session's memory through off the frame (mcu_agent_reads.h).
    McuAgentReader agent_reader() const;
    // Shows the newest word read an agent made, as the tab's own read would.
    void take_agent_reads();

private:
    SharedServices& services_;
    debug::McuProbeLibrary library_;
    McuDebugState state_;
    std::shared_ptr<McuReadInbox> agent_reads_ = std::make_shared<McuReadInbox>();
};

}  // namespace qv::app
