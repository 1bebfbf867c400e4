#pragma once
// The AI Debug conversation commands: the agent reads the engineer's messages and posts replies.

#include "app/agent/commands/command_call.h"

#include <cstdint>
#include <string>

namespace qv::app {

// " (reply to #{target})" in the window's language.
std::string ai_debug_reply_suffix(const MainApp& app, std::uint64_t target);

}  // namespace qv::app

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::AiDebugMessages& messages, const CommandCall& call);
AgentReply run(MainApp& app, const command::AiDebugReply& reply, const CommandCall& call);

}  // namespace qv::app::agent_commands
