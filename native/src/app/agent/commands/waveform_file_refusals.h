#pragma once
// The preconditions of the project-import, waveform save and waveform export commands, in the
// order each command tests them: pure decisions over what the application state says.

#include "agent/http/agent_reply.h"
#include "app/adapters/busy_operations.h"
#include "app/agent/commands/command_targets.h"

#include <cstdint>
#include <optional>

namespace qv::app::agent_commands {

struct WaveformFileState {
    bool topjtag_import_installed = false;
    bool waveform_converter_installed = false;
    BusyOperations busy;
    std::uint64_t retained_samples = 0;  // of the main waveform
};

WaveformFileState waveform_file_state(const CommandTargets& to);

std::optional<agent::http::AgentReply> import_refusal(const WaveformFileState& state);
std::optional<agent::http::AgentReply> save_refusal(const WaveformFileState& state);
std::optional<agent::http::AgentReply> export_refusal(const WaveformFileState& state);

}  // namespace qv::app::agent_commands
