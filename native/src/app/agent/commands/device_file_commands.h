#pragma once
// The device-file and waveform-load commands.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

// Reads the BSDL and pin-assignment files (both before applying either), then applies them to
// the device model; answered at once.
AgentReply run(MainApp& app, const command::LoadDeviceFiles& load, const CommandCall& call);
// Starts the background load of a recording into the main or CPU-package waveform.
AgentReply run(MainApp& app, const command::LoadWaveform& load, const CommandCall& call);

}  // namespace qv::app::agent_commands
