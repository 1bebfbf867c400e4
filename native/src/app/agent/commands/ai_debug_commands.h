#pragma once
// The AI Debug conversation commands.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

}  // namespace qv::app::agent_commands
