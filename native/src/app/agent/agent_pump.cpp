// The agent hand-off: once per frame, publish which tool groups are open and answer the
// commands that have arrived.
#include "app/agent/agent_controller.h"

#include "agent/activity_phrase.h"
#include "agent/mcp/tool_entry.h"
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
        if (!std::holds_alternative<agent::command::Report>(command)) return false;
        if (auto phrase = agent::activity_phrase(command))
            agent::record_agent_activity(state_.recent_agent_activities, std::move(*phrase), state_.clock());
        state_.reports->queue(agent_, std::move(reply));
        return true;
    }

private:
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

void AgentController::poll(FrameContext&) { pump_requests(); }

void AgentController::pump_requests() {
    poll_reports();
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
