#pragma once
// The CPU package commands: read ID, start and stop its waveform.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::CpuReadId& read_id, const CommandCall& call);
AgentReply run(MainApp& app, const command::CpuStartWaveform& start, const CommandCall& call);
AgentReply run(MainApp& app, const command::CpuStopWaveform& stop, const CommandCall& call);

}  // namespace qv::app::agent_commands
