#include "app/agent/commands/command_handlers.h"

#include "app/main_app.h"

#include <nlohmann/json.hpp>

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::Status&, const CommandCall&) { return {200, app.agent_status_json()}; }

AgentReply run(MainApp& app, const command::Report&, const CommandCall&) { return {200, app.agent_report_json()}; }

}  // namespace qv::app::agent_commands
