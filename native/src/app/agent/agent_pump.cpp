// MainApp's side of the agent hand-off: once per frame, publish which tool groups are open and
// answer the commands that have arrived.
#include "app/main_app.h"

#include "agent/activity_phrase.h"
#include "app/agent/agent_operations.h"

namespace qv::app {
namespace {

// Lends the application to the hand-off for one frame. A command's phrase says what the
// application is doing, so it is recorded only for a command that was accepted: a refused one
// ("busy", a bad path) did nothing to tell.
class FrameExecutor final : public agent::AgentCommandExecutor {
public:
    explicit FrameExecutor(MainApp& app) : app_(app) {}
    agent::http::AgentReply execute(agent::AgentCommand command, platform::MonotonicInstant deadline) override {
        auto phrase = agent::activity_phrase(command);
        auto reply = execute_agent_command(app_, std::move(command), deadline);
        if (phrase && reply.success())
            agent::record_agent_activity(app_.agent.recent_agent_activities, std::move(*phrase), app_.agent.clock());
        return reply;
    }
    // The report reads every retained sample: the frame only takes what it needs and goes on.
    bool answer_later(const agent::AgentCommand& command, agent::ReplySender& reply) override {
        if (!std::holds_alternative<agent::command::Report>(command)) return false;
        if (auto phrase = agent::activity_phrase(command))
            agent::record_agent_activity(app_.agent.recent_agent_activities, std::move(*phrase), app_.agent.clock());
        app_.agent.reports->queue(app_, std::move(reply));
        return true;
    }

private:
    MainApp& app_;
};

}  // namespace

std::unique_ptr<agent::AgentCommandExecutor> frame_command_executor(MainApp& app) {
    return std::make_unique<FrameExecutor>(app);
}

std::uint8_t agent_tool_flags(const MainApp& app) {
    std::uint8_t flags = 0x01;  // board control is always offered
    if (app.packages().installed(FeaturePackageId::TopjtagImport)) flags |= 0x04;
    if (app.packages().installed(FeaturePackageId::McuDebug)) flags |= 0x08;
    if (app.packages().installed(FeaturePackageId::CpuDebug)) flags |= 0x10;
    if (app.packages().installed(FeaturePackageId::WaveformConverter)) flags |= 0x20;
    return flags;
}

void pump_agent_requests(MainApp& app) {
    app.agent.reports->poll(app);
    if (!app.agent.bridge) return;
    if (!app.agent.bridge->listening()) {
        // The listening socket failed for good: show the bridge as stopped, not as running.
        app.agent.bridge.reset();
        PackageStatus& package = app.packages()[FeaturePackageId::AgentMcp];
        package.status = "Agent MCP is installed but could not start: the listening socket failed";
        app.services().log(LogLevel::Error, package.status);
        return;
    }
    FrameExecutor executor(app);
    agent::pump_agent_link(app.agent.bridge.get(), agent_tool_flags(app), executor, app.agent.clock);
}

}  // namespace qv::app
