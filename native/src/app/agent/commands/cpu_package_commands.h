#pragma once
// The CPU package commands: read ID, start and stop its waveform.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

}  // namespace qv::app::agent_commands
