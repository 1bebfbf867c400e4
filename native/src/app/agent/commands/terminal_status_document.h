#pragma once
// The serial terminal as agents read it: the terminal status document, and the summary and
// run flag that the application status document embeds.

#include "agent/documents/status_document.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace qv::app {
struct TerminalState;
}

namespace qv::app::agent_commands {

// The line count of terminal documents that a command does not ask for.
inline constexpr std::uint64_t kTerminalDocumentLines = 200;

// A macro or workflow run is present and the frame has not yet taken its end.
bool terminal_macro_running(const TerminalState& terminal);

// The terminal as the status document and the terminal document both describe it.
agent::documents::TerminalRunStatus terminal_run_status(const TerminalState& terminal);
// {baud_rate, connected, macro_enabled, macro_error, macro_error_code, macro_run_id,
//  macro_status, macro_step_count, macro_step_index, selected_port}
nlohmann::json terminal_status_summary(const TerminalState& terminal);

// The summary plus {macro_running, ok, output_tail (the last `limit` lines), ports, selected_index}.
nlohmann::json terminal_status_json(const TerminalState& terminal, std::uint64_t limit);

}  // namespace qv::app::agent_commands
