#pragma once
// The hand-off of agent commands from connection threads to the UI thread: a bounded channel of
// envelopes, each with a one-shot reply channel. A connection thread offers its envelope without
// waiting and then waits a bounded time for the reply; the UI thread takes at most 16 envelopes a
// frame and answers each exactly once.
//
// An envelope whose waiter has given up (and answered 504) is withdrawn: the UI thread skips it
// instead of carrying out a command whose agent was told it did not run. Each envelope has one
// state cell that the two sides settle with a compare-and-swap, so exactly one of "taken" and
// "withdrawn" wins.

#include "agent/agent_command.h"
#include "agent/http/agent_reply.h"
#include "agent/read_view.h"
#include "platform/channel.h"
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv::agent {

using http::AgentReply;

inline constexpr std::size_t COMMAND_CHANNEL_CAPACITY = 32;
inline constexpr std::size_t ENVELOPES_PER_FRAME = 16;
// Every envelope's deadline lies this far after it was made, whatever the waiting time.
inline constexpr std::chrono::seconds ENVELOPE_DEADLINE{10};

enum class EnvelopeState : std::uint8_t { Queued, Taken, Withdrawn };

// Where a command's one reply goes; it can be sent from any thread. Dropped unsent, the waiting
// connection answers 504 "agent_command_timeout".
using ReplySender = platform::OneshotSender<AgentReply>;

struct AgentCommandEnvelope {
    ReplySender reply_sender;
    AgentCommand command;
    platform::MonotonicInstant deadline;
    std::shared_ptr<std::atomic<EnvelopeState>> state;

    // UI side: true when the command is to be carried out; false when its waiter gave up.
    bool claim();
};

using CommandSender = platform::Sender<AgentCommandEnvelope>;
using CommandReceiver = platform::Receiver<AgentCommandEnvelope>;

struct HandoffTiming {
    // How long a connection waits for the UI thread after queueing.
    std::chrono::milliseconds reply_wait{10'000};
    // After the wait, a command the UI thread has already taken is given this long to answer,
    // since it runs within one frame; only then is it reported as not processed.
    std::chrono::milliseconds taken_grace{2'000};
};

struct HandoffContext {
    HandoffTiming timing;
    // Called after each queued envelope (wakes the UI thread).
    std::function<void()> on_enqueue;
};

// 503 "agent_bridge_busy" when the channel is full or has no receiver; 504
// "agent_command_timeout" when no reply came in time; otherwise the UI thread's reply.
AgentReply dispatch_to_ui(CommandSender& sender, AgentCommand command, const HandoffContext& context);

AgentReply agent_bridge_busy_reply();
AgentReply agent_command_timeout_reply();

// The replies of commands answered later than their frame (from a worker, or a later frame). The
// answerer is handed a sender of its own; its reply waits here until the UI thread forwards it,
// after republishing what read-only requests are answered from, so an agent that reads right
// after the answer sees what the command did. No answerer needs to know about the view.
class DeferredAnswers {
public:
    // UI thread: keeps the receiving end of the sender handed to the answerer; what comes in
    // goes on to `reply` when forwarded.
    void hold(platform::OneshotReceiver<AgentReply> answer, ReplySender reply);
    // UI thread: calls `republish` once if any reply has come in, then sends those replies.
    // Drops a held reply whose waiter has gone (its answerer then sees no receiver) or whose
    // answerer dropped its sender unsent (its waiter answers 504). Returns how many went out.
    std::size_t forward(const std::function<void()>& republish);
    bool empty() const { return held_.empty(); }

private:
    struct Held {
        platform::OneshotReceiver<AgentReply> answer;
        ReplySender reply;
        std::optional<AgentReply> reply_value;  // once it has come in
    };
    std::vector<Held> held_;
};

// What carries out commands on the UI thread. The application installs one; until the full
// executor exists, a stand-in answers what it can and refuses the rest.
class AgentCommandExecutor {
public:
    virtual ~AgentCommandExecutor() = default;
    virtual AgentReply execute(AgentCommand command, platform::MonotonicInstant deadline) = 0;
    // Offered each command before execute: an executor that answers it off the UI thread takes
    // `reply` and returns true, and the frame goes on to the next envelope. By default every
    // command is answered at once.
    virtual bool answer_later(const AgentCommand& command, ReplySender& reply, platform::MonotonicInstant deadline) {
        (void)command;
        (void)reply;
        (void)deadline;
        return false;
    }
    // Where the replies of commands answered later wait to be forwarded; none sends them
    // straight to their waiters.
    virtual DeferredAnswers* deferred_answers() { return nullptr; }
};

// A board-control command needs at least this much of its 10-second deadline left when taken.
inline constexpr std::chrono::seconds DE1_MINIMUM_TIME_LEFT{9};

// True when a board-control command taken at `now` has too little time left to start hardware.
bool board_control_too_late(platform::MonotonicInstant deadline, platform::MonotonicInstant now);
// 504 "de1_stale_request_not_dispatched".
AgentReply de1_stale_request_reply();

// The UI thread's clock; tests replace it.
using MonotonicClockFn = std::function<platform::MonotonicInstant()>;

// Takes at most ENVELOPES_PER_FRAME envelopes without blocking, then answers them in arrival
// order (UI thread), or hands them on to be answered later; what arrives meanwhile waits for the
// next frame. The clock is read as each
// envelope comes up, so the time the commands ahead of it take counts against its deadline.
// Returns how many were taken, withdrawn ones included.
std::size_t answer_queued_commands(CommandReceiver& receiver, AgentCommandExecutor& executor,
                                   const MonotonicClockFn& now = platform::monotonic_now);

// The UI thread's end of a running bridge: where commands come from and where the byte of
// available tool groups goes.
class AgentLink {
public:
    virtual ~AgentLink() = default;
    virtual CommandReceiver& commands() = 0;
    virtual void store_tool_flags(std::uint8_t flags) = 0;
    // The view read-only requests are answered from until the next one.
    virtual void publish_reads(std::shared_ptr<const ReadView> view) { (void)view; }
};

// One frame of the hand-off. Without a link (the bridge is stopped) nothing is published and
// nothing taken; otherwise the tool byte is stored before any command is taken, so a command
// of this frame already sees it.
std::size_t pump_agent_link(AgentLink* link, std::uint8_t tool_flags, AgentCommandExecutor& executor,
                            const MonotonicClockFn& now = platform::monotonic_now);

}  // namespace qv::agent
