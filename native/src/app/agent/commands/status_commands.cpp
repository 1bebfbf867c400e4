#include "app/agent/commands/command_handlers.h"

#include "app/agent/agent_operations.h"
#include "app/main_app.h"

#include <nlohmann/json.hpp>

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::Status&, const CommandCall&) { return {200, agent_status_json(app)}; }

AgentReply run(MainApp& app, const command::Report&, const CommandCall&) { return {200, agent_report_json(app)}; }

}  // namespace qv::app::agent_commands
