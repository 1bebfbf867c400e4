#pragma once
// The DE1-SoC board-control command.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::De1Control& control, const CommandCall& call);

}  // namespace qv::app::agent_commands
