// The debug-port commands refuse while their package is not installed. The MCU session and the
// HPS debug-port reader are not part of this build: no MCU can be connected, and the other
// requests of an installed package are answered as unavailable commands.
#include "app/agent/commands/command_handlers.h"

#include "app/main_app.h"

namespace qv::app::agent_commands {
namespace {

std::optional<AgentReply> mcu_debug_missing(const MainApp& app) {
    if (app.packages.installed(FeaturePackageId::McuDebug)) return std::nullopt;
    return conflict_reply("mcu_debug_not_installed", "Install the MCU Debug package in Extensions first.");
}

std::optional<AgentReply> cpu_debug_missing(const MainApp& app) {
    if (app.packages.installed(FeaturePackageId::CpuDebug)) return std::nullopt;
    return conflict_reply("cpu_debug_not_installed", "Install the CPU Debug package in Extensions first.");
}

}  // namespace

AgentReply run(MainApp& app, const command::McuStatus& status, const CommandCall&) {
    if (auto refused = mcu_debug_missing(app)) return *refused;
    return command_unavailable_reply(agent::AgentCommand(status));
}

AgentReply run(MainApp& app, const command::McuReadMemory&, const CommandCall&) {
    if (auto refused = mcu_debug_missing(app)) return *refused;
    return conflict_reply("mcu_not_connected",
                          "No MCU is connected. Ask the operator to connect in the MCU tab (it halts the CPU briefly).");
}

AgentReply run(MainApp& app, const command::CpuDebugStatus& status, const CommandCall&) {
    if (auto refused = cpu_debug_missing(app)) return *refused;
    return command_unavailable_reply(agent::AgentCommand(status));
}

AgentReply run(MainApp& app, const command::CpuDebugRead& read, const CommandCall&) {
    if (auto refused = cpu_debug_missing(app)) return *refused;
    return command_unavailable_reply(agent::AgentCommand(read));
}

}  // namespace qv::app::agent_commands
