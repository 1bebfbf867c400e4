/*
 * Answers with the status and report documents built by the call's agent; the command targets are
 * not used.
 */
#include "app/agent/commands/command_handlers.h"
#include "app/agent/agent_controller.h"


#include <nlohmann/json.hpp>

namespace qv::app::agent_commands {

AgentReply run(const CommandTargets&, const command::Status&, const CommandCall& call) { return {200, call.agent.status_json()}; }

AgentReply run(const CommandTargets&, const command::Report&, const CommandCall& call) { return {200, call.agent.report_json()}; }

}  // namespace qv::app::agent_commands
