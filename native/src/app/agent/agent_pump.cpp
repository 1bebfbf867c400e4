// The agent hand-off: once per frame, publish which tool groups are open and answer the
// commands that have arrived.
#include "app/agent/agent_controller.h"

#include "agent/activity_phrase.h"
#include "agent/mcp/tool_entry.h"
#include "app/agent/commands/command_handlers.h"
#include "app/capture/capture_controller.h"
#include "app/frame/frame_context.h"
#include "app/view/repaint_rule.h"
#include "app/packages/packages_controller.h"

#include <array>
#include <utility>

namespace qv::app {
namespace {

using agent::mcp::ToolGroup;

// The packages whose agent tools open with them; board control is always offered.
constexpr std::array<std::pair<FeaturePackageId, ToolGroup>, 4> kPackageToolGroups{{
    {FeaturePackageId::TopjtagImport, ToolGroup::TopjtagImport},
    {FeaturePackageId::McuDebug, ToolGroup::McuDebug},
    {FeaturePackageId::CpuDebug, ToolGroup::CpuDebug},
    {FeaturePackageId::WaveformConverter, ToolGroup::WaveformConverter},
}};

// Lends the agent's targets to the hand-off for one frame. A command's phrase says what the
// application is doing, so it is recorded only for a command that was accepted: a refused one
// ("busy", a bad path) did nothing to tell.
class FrameExecutor final : public agent::AgentCommandExecutor {
public:
    FrameExecutor(AgentController& agent, AgentState& state) : agent_(agent), state_(state) {}
    agent::http::AgentReply execute(agent::AgentCommand command, platform::MonotonicInstant deadline) override {
        auto phrase = agent::activity_phrase(command);
        auto reply = agent_.execute(std::move(command), deadline);
        if (phrase && reply.success())
            agent::record_agent_activity(state_.recent_agent_activities, std::move(*phrase), state_.clock());
        agent_.publish_reads();
        return reply;
    }
    // The report reads every retained sample: the frame only takes what it needs and goes on.
    // Board control waits on quartus_stp for seconds: it runs on its own worker.
    bool answer_later(const agent::AgentCommand& command, agent::ReplySender& reply,
                      platform::MonotonicInstant deadline) override {
        if (const auto* control = std::get_if<agent::command::De1Control>(&command)) {
            auto phrase = agent::activity_phrase(command);
            if (agent_.start_board_control(*control, std::move(reply), deadline) && phrase)
                agent::record_agent_activity(state_.recent_agent_activities, std::move(*phrase), state_.clock());
            return true;
        }
        // A capture start whose chain read began is answered once that read has been judged.
        if (std::holds_alternative<agent::command::StartCapture>(command)) return start_capture(command, reply, deadline);
        if (!std::holds_alternative<agent::command::Report>(command)) return false;
        if (auto phrase = agent::activity_phrase(command))
            agent::record_agent_activity(state_.recent_agent_activities, std::move(*phrase), state_.clock());
        state_.reports->queue(agent_, std::move(reply));
        return true;
    }
    agent::DeferredAnswers* deferred_answers() override { return &state_.deferred; }

private:
    bool start_capture(const agent::AgentCommand& command, agent::ReplySender& reply,
                       platform::MonotonicInstant deadline) {
        auto phrase = agent::activity_phrase(command);
        auto answer = agent_.execute(command, deadline);
        const CaptureController& capture = agent_.command_targets().capture;
        if (answer.success() && capture.scan_start_waiting()) {
            state_.pending_capture_start = PendingCaptureStart{std::move(reply), capture.scan_start_attempts(), std::move(phrase)};
            return true;
        }
        if (phrase && answer.success())
            agent::record_agent_activity(state_.recent_agent_activities, std::move(*phrase), state_.clock());
        reply.send(std::move(answer));
        return true;
    }

    AgentController& agent_;
    AgentState& state_;
};

}  // namespace

std::unique_ptr<agent::AgentCommandExecutor> AgentController::frame_executor() {
    return std::make_unique<FrameExecutor>(*this, state_);
}

std::uint8_t AgentController::tool_flags() const {
    const PackagesController& packages = targets_.packages;
    auto flags = static_cast<std::uint8_t>(ToolGroup::BoardControl);
    for (const auto& [package, group] : kPackageToolGroups)
        if (packages.installed(package)) flags |= static_cast<std::uint8_t>(group);
    return flags;
}

void AgentController::poll_reports() { state_.reports->poll(*this); }

void AgentController::poll(FrameContext& ctx) {
    pump_requests();
    // A worker's reply goes out at the next frame: keep frames coming while one is awaited.
    if (!state_.deferred.empty()) ctx.request_repaint_after(view::BUSY_FRAME_DELAY);
}

void AgentController::forward_deferred_answers() {
    state_.deferred.forward([this] { publish_reads(); });
}

void AgentController::answer_capture_start() {
    std::optional<PendingCaptureStart>& pending = state_.pending_capture_start;
    if (!pending) return;
    const CaptureController& capture = targets_.capture;
    const std::optional<ScanStartEnd>& end = capture.scan_start_end();
    agent::http::AgentReply reply;
    if (end && end->attempt == pending->attempt) {
        reply = agent_commands::capture_start_reply(end->refusal);
    } else if (!capture.scan_start_waiting()) {
        // The chain read went without being judged (the cable was disconnected meanwhile).
        reply = agent_commands::capture_start_reply(backends::CaptureStartError(backends::CaptureStartErrorKind::ChainCheckEnded));
    } else {
        return;
    }
    if (pending->phrase && reply.success())
        agent::record_agent_activity(state_.recent_agent_activities, std::move(*pending->phrase), state_.clock());
    pending->reply.send(std::move(reply));
    pending.reset();
}

void AgentController::publish_reads() {
    if (!state_.running()) return;
    state_.reads = build_agent_read_view(*this, state_.reads.get());
    state_.bridge->publish_reads(state_.reads);
}

void AgentController::pump_requests() {
    poll_reports();
    publish_reads();
    answer_capture_start();
    take_commands();
    forward_deferred_answers();
}

void AgentController::take_commands() {
    if (!state_.bridge) return;
    if (!state_.bridge->listening()) {
        // The listening socket failed for good: show the bridge as stopped, not as running.
        state_.bridge.reset();
        PackageStatus& package = targets_.packages[FeaturePackageId::AgentMcp];
        package.status = "Agent MCP is installed but could not start: the listening socket failed";
        services_.log(LogLevel::Error, package.status);
        return;
    }
    FrameExecutor executor(*this, state_);
    agent::pump_agent_link(state_.bridge.get(), tool_flags(), executor, state_.clock);
}

}  // namespace qv::app
