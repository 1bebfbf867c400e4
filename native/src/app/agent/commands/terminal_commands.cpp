// The terminal commands go through the same operations as the Terminal tab; each checks its
// preconditions first, so a refused command changes and logs nothing.
#include "app/agent/commands/command_handlers.h"
#include "app/terminal/terminal_controller.h"
#include "app/shared_services.h"

#include "app/agent/commands/terminal_status_document.h"
#include "terminal/workflow_request.h"

#include <string>

namespace qv::app::agent_commands {
namespace {

// The largest macro source an agent may run.
constexpr std::size_t kAgentMacroMaxBytes = 65536;

// Reads the state when called, so a command that calls it last reports the terminal as its own
// action left it.
AgentReply terminal_document_reply(const CommandTargets& to, std::uint64_t limit = kTerminalDocumentLines) {
    return {200, terminal_status_json(to.terminal.state(), limit)};
}

void log_activity(const CommandTargets& to, LogLevel level, std::string message) {
    activity::push_activity_log(to.services.activity().activity_log, level, std::move(message));
}

AgentReply macro_busy_reply() { return conflict_reply("terminal_macro_busy", "Wait for or stop the current Terminal workflow."); }

}  // namespace

// The one command here that passes on the caller's line limit; the others use the default.
AgentReply run(const CommandTargets& to, const command::TerminalStatus& status, const CommandCall&) {
    return terminal_document_reply(to, status.limit);
}

AgentReply run(const CommandTargets& to, const command::RefreshTerminalPorts&, const CommandCall&) {
    if (to.terminal.state().connected) {
        return conflict_reply("terminal_connected", "Disconnect the Terminal before refreshing serial ports.");
    }
    // Refreshing comes before the document is built, so the ports in the reply belong to the count
    // in the message.
    const std::size_t found = to.terminal.refresh_ports();
    return {200,
            {{"message", "Found " + std::to_string(found) + " serial port(s)."},
             {"ok", true},
             {"terminal", terminal_status_json(to.terminal.state(), kTerminalDocumentLines)}}};
}

// Edits the form that a later connect works from and opens nothing itself. Port and baud rate are
// both optional, and one that is left out keeps its value.
AgentReply run(const CommandTargets& to, const command::ConfigureTerminal& configure, const CommandCall&) {
    const TerminalState& terminal = to.terminal.state();
    TerminalForm& form = to.terminal.form();
    if (terminal.connected) {
        return conflict_reply("terminal_connected", "Disconnect the Terminal before changing its port or baud rate.");
    }
    // Tested before either field is written, so a bad port index cannot leave a new baud rate
    // behind. With 3 detected ports, indices 0 to 2 pass and 3 is refused; with none detected, any
    // index is refused.
    if (configure.port_index && *configure.port_index >= terminal.ports.size()) {
        return bad_request_reply("terminal_port_index_out_of_range",
                                 "Terminal port index " + std::to_string(*configure.port_index) +
                                     " is outside the detected port list (" + std::to_string(terminal.ports.size()) + " entries).");
    }
    if (configure.port_index) form.selected_index = static_cast<std::size_t>(*configure.port_index);
    if (configure.baud_rate) form.baud_rate = *configure.baud_rate;
    // The log shows the form's selection after the change, as Some(2) for index 2 or None when no
    // port is selected.
    const std::string port = form.selected_index ? "Some(" + std::to_string(*form.selected_index) + ")" : std::string("None");
    log_activity(to, LogLevel::Info,
                 "Agent configured Terminal port " + port + " at " + std::to_string(form.baud_rate) + " baud.");
    return terminal_document_reply(to);
}

AgentReply run(const CommandTargets& to, const command::ConnectTerminal&, const CommandCall&) {
    if (to.terminal.state().connected) return conflict_reply("terminal_connected", "The Terminal is already connected.");
    // Ports are looked up only when the list is empty, so an agent can connect without a refresh
    // first. A list that has entries is used as it stands, which keeps the selected index pointing
    // at the same port.
    if (to.terminal.state().ports.empty()) to.terminal.refresh_ports();
    // A failed attempt returns the controller's error, and the success entry below is not logged.
    if (auto connected = to.terminal.connect(); !connected.ok()) {
        return internal_error_reply("terminal_connect_failed", connected.error());
    }
    log_activity(to, LogLevel::Success, "Terminal connected by Agent Bridge.");
    return terminal_document_reply(to);
}

AgentReply run(const CommandTargets& to, const command::DisconnectTerminal&, const CommandCall&) {
    if (!to.terminal.state().connected) return conflict_reply("terminal_not_connected", "The Terminal is not connected.");
    to.terminal.disconnect();
    log_activity(to, LogLevel::Warning, "Terminal disconnected by Agent Bridge.");
    return terminal_document_reply(to);
}

// A running workflow is reported before the source is looked at, so an oversized macro sent
// meanwhile gets the busy answer.
AgentReply run(const CommandTargets& to, const command::RunTerminalMacro& macro, const CommandCall&) {
    if (to.terminal.state().run.run) return macro_busy_reply();
    // The size counts bytes, not characters, and the limit itself is allowed: 65536 bytes pass and
    // 65537 are refused.
    if (macro.source.size() > kAgentMacroMaxBytes) {
        return internal_error_reply("terminal_macro_too_large", "Terminal macro source exceeds 64 KiB.");
    }
    if (auto started = to.terminal.run_macro(macro.source, "Agent Bridge"); !started.ok()) {
        return internal_error_reply("terminal_macro_failed", started.error());
    }
    // Accepted means only that the run has started; how it ends has to be read from the terminal
    // status.
    return accepted_reply("terminal_macro", "Terminal register/macro workflow started.");
}

AgentReply run(const CommandTargets& to, const command::RunTerminalWorkflow& workflow, const CommandCall&) {
    if (to.terminal.state().run.run) return macro_busy_reply();
    // The whole request is turned into steps before any of them starts, so an invalid workflow
    // sends nothing. The steps are then moved into the run and must not be used afterwards.
    auto steps = terminal::validate_terminal_workflow(workflow.request);
    if (!steps.ok()) return internal_error_reply("terminal_workflow_invalid", steps.error());
    if (auto started = to.terminal.start_steps(std::move(steps.value()), "Agent Bridge typed workflow"); !started.ok()) {
        return internal_error_reply("terminal_workflow_failed", started.error());
    }
    // The run id is read after start_steps has succeeded, so it names the run just started and not
    // the one before.
    return accepted_reply("terminal_workflow",
                          "Terminal register workflow run " + std::to_string(to.terminal.state().run.run_id) + " started.");
}

// Stops whichever run is active, whether it began as a macro or as a typed workflow, because both
// are held in the same run state.
AgentReply run(const CommandTargets& to, const command::StopTerminalMacro&, const CommandCall&) {
    if (!to.terminal.state().run.run) {
        return conflict_reply("terminal_macro_not_running", "No Terminal macro is currently running.");
    }
    to.terminal.stop_macro();
    return terminal_document_reply(to);
}

}  // namespace qv::app::agent_commands
