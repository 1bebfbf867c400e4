#pragma once
// The DE1-SoC board-control session of this run of the program: in memory only, lost at exit.
// An action runs on a worker thread holding the JTAG cable, with its own copy of the session, so
// the window keeps drawing and agents keep being answered while quartus_stp works; the frame
// takes the session back and answers the command. The status document reports the session as
// it was before a run until that run ends.

#include "agent/command_handoff.h"
#include "app/controller.h"
#include "backends/cable_lease.h"
#include "board/de1/de1_session.h"
#include "board/de1_preflight.h"
#include "platform/channel.h"
#include "platform/clock.h"

#include <optional>
#include <string>

namespace qv::app {

struct De1RunRequest {
    board::De1TransportSelection transport;
    board::de1::De1Action action = board::de1::De1Action::Recover;
    std::uint8_t control = 0;
    platform::MonotonicInstant deadline;
};

class BoardControlController final : public Controller {
public:
    board::de1::De1Session& session() { return session_; }
    const board::de1::De1Session& session() const { return session_; }

    // Starts the action on a worker that holds `lease` until the tool has ended; `reply` is
    // answered by the frame once the run ends.
    void start(De1RunRequest request, backends::CableLeaseToken lease, agent::ReplySender reply);
    bool running() const { return run_.has_value(); }
    // Waits for the running action and answers it, for callers that answer at once.
    void finish_waiting();

    // Takes the session back and answers the command when the run has ended.
    void poll(FrameContext& ctx) override;
    bool wants_fast_frames() const override { return running(); }

private:
    struct Outcome {
        board::de1::De1Session session;
        Result<board::de1::De1ControlAck, std::string> ack;
    };
    struct Run {
        platform::OneshotReceiver<Outcome> outcome;
        agent::ReplySender reply;
    };
    void finish(std::optional<Outcome> outcome);

    board::de1::De1Session session_;
    std::optional<Run> run_;
};

}  // namespace qv::app
