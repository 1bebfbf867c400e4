#pragma once
// The capture commands: start, stop, configure, waveform view.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

}  // namespace qv::app::agent_commands
