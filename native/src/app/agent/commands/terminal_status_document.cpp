#include "app/agent/commands/terminal_status_document.h"

#include "agent/documents/status_document.h"
#include "app/terminal/terminal_state.h"
#include "base/json/json_or_null.h"
#include "terminal/terminal_output_tail.h"

namespace qv::app::agent_commands {

// The window's own record, not the worker's flag: the flag drops before the frame has taken the
// run's last events, and a status that read it would say idle beside a "running" macro_status.
bool terminal_macro_running(const TerminalState& terminal) { return terminal.run.run != nullptr; }

agent::documents::TerminalRunStatus terminal_run_status(const TerminalState& terminal) {
    const auto& run = terminal.run;
    // An index left behind by a shorter port list names no port.
    std::optional<std::string> selected_port;
    const auto& form = terminal.form;
    if (form.selected_index && *form.selected_index < terminal.ports.size()) {
        selected_port = terminal.ports[*form.selected_index];
    }
    return {.baud_rate = form.baud_rate,
            .connected = terminal.connected,
            .macro_enabled = form.macro_enabled,
            .macro_error = run.error,
            .macro_error_code = run.error_code,
            .macro_run_id = run.run_id,
            .macro_status = std::string(macro_status_word(run.status)),
            .macro_step_count = run.step_count,
            .macro_step_index = run.step_index,
            .selected_port = std::move(selected_port)};
}

nlohmann::json terminal_status_summary(const TerminalState& terminal) {
    return agent::documents::terminal_status_object(terminal_run_status(terminal));
}

nlohmann::json terminal_status_json(const TerminalState& terminal, std::uint64_t limit) {
    nlohmann::json document = terminal_status_summary(terminal);
    document["macro_running"] = terminal_macro_running(terminal);
    document["ok"] = true;
    document["output_tail"] = qv::terminal::terminal_output_tail(terminal.screen, limit);
    document["ports"] = terminal.ports;
    document["selected_index"] = base::json::or_null(terminal.form.selected_index);
    return document;
}

}  // namespace qv::app::agent_commands
