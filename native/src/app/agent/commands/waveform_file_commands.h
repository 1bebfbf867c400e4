#pragma once
// The waveform file, report and project-import commands.

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

// Merges a TopJTAG Probe project into the device list; answers its summary.
AgentReply run(MainApp& app, const command::ImportTopjtagProject& import, const CommandCall& call);
// Queues a screenshot of a waveform view with its metadata sidecar.
AgentReply run(MainApp& app, const command::CaptureWaveformReport& report, const CommandCall& call);
// Starts the background save of the main waveform to a new recording file.
AgentReply run(MainApp& app, const command::SaveWaveform& save, const CommandCall& call);
// Writes the main waveform to a new VCD or CSV file; answers its sample count and size.
AgentReply run(MainApp& app, const command::ExportWaveform& export_request, const CommandCall& call);

}  // namespace qv::app::agent_commands
