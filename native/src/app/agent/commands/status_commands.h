#pragma once
// The status and report documents.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::Status& status, const CommandCall& call);
AgentReply run(MainApp& app, const command::Report& report, const CommandCall& call);

}  // namespace qv::app::agent_commands
