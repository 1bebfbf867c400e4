#pragma once
// The DE1-SoC board-control command.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

}  // namespace qv::app::agent_commands
