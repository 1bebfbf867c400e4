#pragma once
// The adapter and chain commands: list, refresh, select, connect, disconnect, scan.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

}  // namespace qv::app::agent_commands
