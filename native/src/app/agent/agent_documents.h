#pragma once
// The port the agent documents and the diagnostics name for the serial terminal. The status and
// report snapshots themselves are the agent controller's (agent_controller.h).

#include <optional>
#include <string>

namespace qv::app {

class TerminalController;

// The port name at the stored selection, when the selection lies inside the port list.
std::optional<std::string> selected_terminal_port(const TerminalController& terminal);

}  // namespace qv::app
