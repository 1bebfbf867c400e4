#pragma once
// What every agent command handler receives besides the application and its command, and the
// reply for a command whose handler is not in this build.

#include "agent/agent_command.h"
#include "agent/http/agent_reply.h"
#include "platform/clock.h"

namespace qv::app {
class MainApp;
}

namespace qv::app::agent_commands {

using agent::http::AgentReply;
namespace command = agent::command;

struct CommandCall {
    // The envelope's reply deadline; only board control bounds its hardware run by it.
    platform::MonotonicInstant deadline;
};

// 409 "agent_command_unavailable" naming the command.
AgentReply command_unavailable_reply(const agent::AgentCommand& command);

}  // namespace qv::app::agent_commands
