// The agent command executor: one dispatch over the command variants. Each group of commands
// has its handlers in its own file; a command whose handler is not in this build answers 409.
#include "app/agent/commands/activity_commands.h"
#include "app/agent/commands/adapter_commands.h"
#include "app/agent/commands/ai_debug_commands.h"
#include "app/agent/commands/board_control_commands.h"
#include "app/agent/commands/capture_commands.h"
#include "app/agent/commands/command_call.h"
#include "app/agent/commands/cpu_package_commands.h"
#include "app/agent/commands/debug_port_commands.h"
#include "app/agent/commands/device_file_commands.h"
#include "app/agent/commands/signal_commands.h"
#include "app/agent/commands/status_commands.h"
#include "app/agent/commands/terminal_commands.h"
#include "app/agent/commands/waveform_file_commands.h"
#include "app/main_app.h"

namespace qv::app {
namespace agent_commands {

AgentReply command_unavailable_reply(const agent::AgentCommand& command) {
    return agent::http::conflict_reply(
        "agent_command_unavailable",
        std::string(agent::command_name(command)) + " is not available in this Quellmar session (not part of this build).");
}

// Chosen only for a command no group declares a handler for.
template <typename Command>
AgentReply run(MainApp&, const Command& command, const CommandCall&) {
    return command_unavailable_reply(agent::AgentCommand(command));
}

}  // namespace agent_commands

agent::http::AgentReply MainApp::execute_agent_command(agent::AgentCommand command, platform::MonotonicInstant deadline) {
    const agent_commands::CommandCall call{deadline};
    return std::visit([&](const auto& one) { return agent_commands::run(*this, one, call); }, command);
}

}  // namespace qv::app
