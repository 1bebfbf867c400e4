/*
 * Declares one run overload for each debug-port command; the command type in the second parameter
 * picks the overload, so all four share one name.
 */
#pragma once
// The MCU and HPS debug-port commands.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::McuStatus& status, const CommandCall& call);
AgentReply run(MainApp& app, const command::McuReadMemory& read, const CommandCall& call);
AgentReply run(MainApp& app, const command::CpuDebugStatus& status, const CommandCall& call);
AgentReply run(MainApp& app, const command::CpuDebugRead& read, const CommandCall& call);

}  // namespace qv::app::agent_commands
