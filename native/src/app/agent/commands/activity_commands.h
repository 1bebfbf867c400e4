#pragma once
// The activity-log command.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

// The newest `limit` log entries (1 to 1000), oldest first, with how many the log holds.
AgentReply run(MainApp& app, const command::Logs& logs, const CommandCall& call);

}  // namespace qv::app::agent_commands
