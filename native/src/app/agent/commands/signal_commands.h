#pragma once
// The waveform signal list, reorder, edge and timing commands.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

}  // namespace qv::app::agent_commands
