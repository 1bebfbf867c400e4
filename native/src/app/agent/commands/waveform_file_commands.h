#pragma once
// The waveform file, report and project-import commands.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

}  // namespace qv::app::agent_commands
