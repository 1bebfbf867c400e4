#pragma once
// The activity-log command.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

}  // namespace qv::app::agent_commands
