// MainApp's side of the agent hand-off: once per frame, publish which tool groups are open and
// answer the commands that have arrived.
#include "app/main_app.h"

#include "agent/activity_phrase.h"

namespace qv::app {
namespace {

// Lends the application to the hand-off for one frame. Each command's phrase is recorded before
// it runs, whatever its outcome.
class FrameExecutor final : public agent::AgentCommandExecutor {
public:
    explicit FrameExecutor(MainApp& app) : app_(app) {}
    agent::http::AgentReply execute(agent::AgentCommand command, platform::MonotonicInstant deadline) override {
        if (auto phrase = agent::activity_phrase(command))
            agent::record_agent_activity(app_.agent.recent_agent_activities, std::move(*phrase), app_.agent.clock());
        return app_.execute_agent_command(std::move(command), deadline);
    }

private:
    MainApp& app_;
};

}  // namespace

std::uint8_t MainApp::agent_tool_flags() const {
    std::uint8_t flags = 0x01;  // board control is always offered
    if (packages.installed(FeaturePackageId::TopjtagImport)) flags |= 0x04;
    if (packages.installed(FeaturePackageId::McuDebug)) flags |= 0x08;
    if (packages.installed(FeaturePackageId::CpuDebug)) flags |= 0x10;
    if (packages.installed(FeaturePackageId::WaveformConverter)) flags |= 0x20;
    return flags;
}

void MainApp::pump_agent_requests() {
    if (!agent.bridge) return;
    if (!agent.bridge->listening()) {
        // The listening socket failed for good: show the bridge as stopped, not as running.
        agent.bridge.reset();
        PackageStatus& package = packages[FeaturePackageId::AgentMcp];
        package.status = "Agent MCP is installed but could not start: the listening socket failed";
        log(LogLevel::Error, package.status);
        return;
    }
    FrameExecutor executor(*this);
    agent::pump_agent_link(agent.bridge.get(), agent_tool_flags(), executor, agent.clock);
}

}  // namespace qv::app
