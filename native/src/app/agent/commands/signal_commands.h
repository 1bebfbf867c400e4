#pragma once
// The waveform signal list, reorder, edge and timing commands. All four work on the selected
// device; only the reorder changes anything (the display order, the pin selection, the pin
// table's sort and the cached validation result).

#include "app/agent/commands/command_call.h"

namespace qv::app::agent_commands {

// 200 with one page of the pins in display order; never refused.
AgentReply run(MainApp& app, const command::WaveformSignals& request, const CommandCall& call);
// 200 with the edge report of the retained samples.
AgentReply run(MainApp& app, const command::WaveformEdges& request, const CommandCall& call);
// 200 with the timing report of the retained samples.
AgentReply run(MainApp& app, const command::CheckTiming& request, const CommandCall& call);
// 200 after moving the sources before or after the target in the display order.
AgentReply run(MainApp& app, const command::ReorderWaveformSignals& request, const CommandCall& call);

}  // namespace qv::app::agent_commands
