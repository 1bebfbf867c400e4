/*
 * Declares one overload of run for each serial terminal command, so the type of the command picks
 * the handler at compile time. Each overload takes the application, the command's own data and the
 * call it belongs to, and gives its outcome back as an AgentReply.
 */
#pragma once
// The serial terminal commands.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::TerminalStatus& status, const CommandCall& call);
AgentReply run(MainApp& app, const command::RefreshTerminalPorts& refresh, const CommandCall& call);
AgentReply run(MainApp& app, const command::ConfigureTerminal& configure, const CommandCall& call);
AgentReply run(MainApp& app, const command::ConnectTerminal& connect, const CommandCall& call);
AgentReply run(MainApp& app, const command::DisconnectTerminal& disconnect, const CommandCall& call);
AgentReply run(MainApp& app, const command::RunTerminalMacro& macro, const CommandCall& call);
AgentReply run(MainApp& app, const command::RunTerminalWorkflow& workflow, const CommandCall& call);
AgentReply run(MainApp& app, const command::StopTerminalMacro& stop, const CommandCall& call);

}  // namespace qv::app::agent_commands
