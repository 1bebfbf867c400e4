// The terminal commands go through the same operations as the Terminal tab; each checks its
// preconditions first, so a refused command changes and logs nothing.
#include "app/agent/commands/command_handlers.h"

#include "app/agent/commands/terminal_status_document.h"
#include "app/main_app.h"
#include "terminal/workflow_request.h"

#include <string>

namespace qv::app::agent_commands {
namespace {

// The largest macro source an agent may run.
constexpr std::size_t kAgentMacroMaxBytes = 65536;

AgentReply terminal_document_reply(const MainApp& app, std::uint64_t limit = kTerminalDocumentLines) {
    return {200, terminal_status_json(app.terminal().state(), limit)};
}

void log_activity(MainApp& app, LogLevel level, std::string message) {
    activity::push_activity_log(app.services().activity().activity_log, level, std::move(message));
}

AgentReply macro_busy_reply() { return conflict_reply("terminal_macro_busy", "Wait for or stop the current Terminal workflow."); }

}  // namespace

AgentReply run(MainApp& app, const command::TerminalStatus& status, const CommandCall&) {
    return terminal_document_reply(app, status.limit);
}

AgentReply run(MainApp& app, const command::RefreshTerminalPorts&, const CommandCall&) {
    if (app.terminal().state().connected) {
        return conflict_reply("terminal_connected", "Disconnect the Terminal before refreshing serial ports.");
    }
    const std::size_t found = app.terminal().refresh_ports();
    return {200,
            {{"message", "Found " + std::to_string(found) + " serial port(s)."},
             {"ok", true},
             {"terminal", terminal_status_json(app.terminal().state(), kTerminalDocumentLines)}}};
}

AgentReply run(MainApp& app, const command::ConfigureTerminal& configure, const CommandCall&) {
    const TerminalState& terminal = app.terminal().state();
    TerminalForm& form = app.terminal().form();
    if (terminal.connected) {
        return conflict_reply("terminal_connected", "Disconnect the Terminal before changing its port or baud rate.");
    }
    if (configure.port_index && *configure.port_index >= terminal.ports.size()) {
        return bad_request_reply("terminal_port_index_out_of_range",
                                 "Terminal port index " + std::to_string(*configure.port_index) +
                                     " is outside the detected port list (" + std::to_string(terminal.ports.size()) + " entries).");
    }
    if (configure.port_index) form.selected_index = static_cast<std::size_t>(*configure.port_index);
    if (configure.baud_rate) form.baud_rate = *configure.baud_rate;
    const std::string port = form.selected_index ? "Some(" + std::to_string(*form.selected_index) + ")" : std::string("None");
    log_activity(app, LogLevel::Info,
                 "Agent configured Terminal port " + port + " at " + std::to_string(form.baud_rate) + " baud.");
    return terminal_document_reply(app);
}

AgentReply run(MainApp& app, const command::ConnectTerminal&, const CommandCall&) {
    if (app.terminal().state().connected) return conflict_reply("terminal_connected", "The Terminal is already connected.");
    if (app.terminal().state().ports.empty()) app.terminal().refresh_ports();
    if (auto connected = app.terminal().connect(); !connected.ok()) {
        return internal_error_reply("terminal_connect_failed", connected.error());
    }
    log_activity(app, LogLevel::Success, "Terminal connected by Agent Bridge.");
    return terminal_document_reply(app);
}

AgentReply run(MainApp& app, const command::DisconnectTerminal&, const CommandCall&) {
    if (!app.terminal().state().connected) return conflict_reply("terminal_not_connected", "The Terminal is not connected.");
    app.terminal().disconnect();
    log_activity(app, LogLevel::Warning, "Terminal disconnected by Agent Bridge.");
    return terminal_document_reply(app);
}

AgentReply run(MainApp& app, const command::RunTerminalMacro& macro, const CommandCall&) {
    if (app.terminal().state().run.run) return macro_busy_reply();
    if (macro.source.size() > kAgentMacroMaxBytes) {
        return internal_error_reply("terminal_macro_too_large", "Terminal macro source exceeds 64 KiB.");
    }
    if (auto started = app.terminal().run_macro(macro.source, "Agent Bridge"); !started.ok()) {
        return internal_error_reply("terminal_macro_failed", started.error());
    }
    return accepted_reply("terminal_macro", "Terminal register/macro workflow started.");
}

AgentReply run(MainApp& app, const command::RunTerminalWorkflow& workflow, const CommandCall&) {
    if (app.terminal().state().run.run) return macro_busy_reply();
    auto steps = terminal::validate_terminal_workflow(workflow.request);
    if (!steps.ok()) return internal_error_reply("terminal_workflow_invalid", steps.error());
    if (auto started = app.terminal().start_steps(std::move(steps.value()), "Agent Bridge typed workflow"); !started.ok()) {
        return internal_error_reply("terminal_workflow_failed", started.error());
    }
    return accepted_reply("terminal_workflow",
                          "Terminal register workflow run " + std::to_string(app.terminal().state().run.run_id) + " started.");
}

AgentReply run(MainApp& app, const command::StopTerminalMacro&, const CommandCall&) {
    if (!app.terminal().state().run.run) {
        return conflict_reply("terminal_macro_not_running", "No Terminal macro is currently running.");
    }
    app.terminal().stop_macro();
    return terminal_document_reply(app);
}

}  // namespace qv::app::agent_commands
