#pragma once
// The Agent Bridge as the window runs it: the start after the agreement (or at the end of
// start-up), the per-frame hand-off of the agents' commands, the stop, the access code, the
// documents agents read, and the AI Debug conversation of the Agent tab. The agent is the one
// subsystem that drives the others: it does so through the command targets handed in at
// construction, never through the window.

#include "agent/agent_command.h"
#include "agent/command_handoff.h"
#include "agent/documents/report_document.h"
#include "agent/documents/status_document.h"
#include "agent/http/agent_reply.h"
#include "app/agent/agent_state.h"
#include "app/agent/commands/command_targets.h"
#include "app/agent/report_work.h"
#include "app/controller.h"
#include "app/shared_services.h"
#include "base/result.h"
#include "platform/clock.h"
#include "platform/io_error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qv::app {

class AgentController final : public Controller {
public:
    AgentController(SharedServices& services, agent_commands::CommandTargets targets);
    // Lets go of the store's view first: the store waits for it when it goes.
    ~AgentController() override;
    AgentController(const AgentController&) = delete;
    AgentController& operator=(const AgentController&) = delete;

    // First in the frame: lets a finished report go and answers the commands that have arrived.
    void poll(FrameContext& ctx) override;
    void pump_requests();
    // Stops the bridge; a report being finished is dropped unanswered.
    void on_exit() override;

    // At start-up: reads the stored pairing code and the package state, and starts the bridge
    // unless the agreement still waits.
    void settle_at_startup();
    // After the agreement (or at the end of start-up): starts the bridge if it is not running
    // and says how it went in the log.
    void finish_start();
    void install_package();
    // Waits for the listener thread (about one idle wait); connections finish on their own.
    void stop_bridge();
    // The package's removal: the port closes and the code leaves memory.
    void forget_pairing();
    // The Agent MCP card's "Regenerate code": stops the bridge, saves a new code and restarts.
    void regenerate_code();

    // The tool groups the installed packages open.
    std::uint8_t tool_flags() const;

    // The documents agents read; the report runs the vendor-tool searches on this thread (the
    // frame hands it to a worker instead).
    agent::documents::StatusSnapshot status_snapshot() const;
    // The interfaces and log of the report, without the vendor tools and the two analyses;
    // `status` is left for the caller.
    agent::documents::ReportSnapshot report_snapshot() const;
    nlohmann::json status_json() const;
    nlohmann::json report_json() const;
    // UI thread. Holds the main waveform's memory samples in place until the worker has copied them.
    ReportWork take_report_work() const;
    // The adapter list, the selection, the connected adapter and the FTDI driver's problem.
    nlohmann::json adapter_list_json() const;

    // Runs one agent command on the UI thread and answers it.
    agent::http::AgentReply execute(agent::AgentCommand command, platform::MonotonicInstant deadline);
    // Checks a board-control command and starts it on the board control's worker, which answers
    // `reply` when the run ends; a refusal is answered at once. True when the run started.
    bool start_board_control(const agent::command::De1Control& control, agent::ReplySender reply,
                             platform::MonotonicInstant deadline);
    // What answers a frame's agent commands: each at once, except the report, which is finished
    // on a worker (report_jobs.h), and board control, which runs on its own worker.
    std::unique_ptr<agent::AgentCommandExecutor> frame_executor();
    // The reports being finished off the UI thread: lets a finished one go, starts the next.
    void poll_reports();
    bool reports_idle() const { return state_.reports->idle(); }
    // Answers the capture/start that waits for its chain read once that read has been judged.
    void answer_capture_start();
    // Hands the running bridge a fresh view for read-only requests: each frame, and after each
    // command before its reply, so an agent reads back what it just changed.
    void publish_reads();
    // Sends the replies of commands answered later that have come in, after publishing a view
    // that shows what they did (the frame calls it again once every controller has polled).
    void forward_deferred_answers();
    // As a frame ends: leaves the main waveform's store for edge and timing requests until
    // close_store_reads(), which must come before anything may change the store.
    void open_store_reads();
    void close_store_reads();

    const AgentState& state() const { return state_; }
    // What the commands drive, for a check that reads it as a command would.
    const agent_commands::CommandTargets& command_targets() const { return targets_; }
    bool running() const { return state_.running(); }
    // The Agent MCP package's installed flag and status line.
    bool package_installed() const;
    const std::string& package_status() const;
    void set_package_status(std::string text);

    // The Agent tab: the conversation, the message box and its two buttons.
    agent::ai_debug::AiDebugConversation& conversation() { return state_.ai_debug; }
    std::string& ai_debug_input() { return state_.ai_debug_input; }
    // True when a message was queued (the box is then empty).
    bool send_ai_debug_input();
    void clear_ai_debug_conversation();
    // The Agent MCP card's client choice and the access code shown in clear.
    void choose_mcp_client(view::McpClientKind kind) { state_.mcp_client = kind; }
    void set_mcp_code_visible(bool visible) { state_.mcp_code_visible = visible; }

    // A pairing read elsewhere; the bridge is neither started nor stopped.
    void set_pairing(agent::AgentMcpPairing pairing) { state_.pairing.emplace(std::move(pairing)); }
    // The hand-off's clock for deadlines and activity times.
    void set_clock(agent::MonotonicClockFn clock) { state_.clock = std::move(clock); }

private:
    // One line of the Agent MCP card's status, also on the status line and in the activity log.
    void report(LogLevel level, std::string message);
    // The frame's share of the commands that have arrived, while the bridge runs.
    void take_commands();
    Result<std::unique_ptr<agent::AgentBridgeHandle>, platform::IoError> start_bridge(const std::string& code);
    std::string tr(std::string_view english) const { return services_.tr(english); }

    SharedServices& services_;
    agent_commands::CommandTargets targets_;
    AgentState state_;
};

}  // namespace qv::app
