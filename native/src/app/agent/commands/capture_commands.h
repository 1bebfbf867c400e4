/*
 * Declares one run overload per capture command, so the command's type selects the handler; each
 * takes the application by mutable reference and returns the reply as a value.
 */
#pragma once
// The capture commands: start, stop, configure, waveform view.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::StartCapture& start, const CommandCall& call);
AgentReply run(MainApp& app, const command::StopCapture& stop, const CommandCall& call);
AgentReply run(MainApp& app, const command::ConfigureCapture& configure, const CommandCall& call);
AgentReply run(MainApp& app, const command::WaveformView& view, const CommandCall& call);

}  // namespace qv::app::agent_commands
