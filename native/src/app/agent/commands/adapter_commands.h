/*
 * Declares one run() overload for each adapter or chain command; they differ only in the type of
 * the second parameter, so the command's own type picks its handler, and each returns the finished
 * AgentReply.
 */
#pragma once
// The adapter and chain commands: list, refresh, select, connect, disconnect, scan.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::Adapters& adapters, const CommandCall& call);
AgentReply run(MainApp& app, const command::RefreshAdapters& refresh, const CommandCall& call);
AgentReply run(MainApp& app, const command::SelectAdapter& select, const CommandCall& call);
AgentReply run(MainApp& app, const command::Connect& connect, const CommandCall& call);
AgentReply run(MainApp& app, const command::Disconnect& disconnect, const CommandCall& call);
AgentReply run(MainApp& app, const command::ScanChain& scan, const CommandCall& call);

}  // namespace qv::app::agent_commands
