// Starting, stopping and parsing macro and workflow runs.
#include "app/main_app.h"

#include "base/saturating.h"
#include "terminal/macro_parser.h"

namespace qv::app {

Status<std::string> MainApp::parse_terminal_macro(std::string_view text, std::string_view source) {
    if (!terminal.macro_enabled) return err(std::string("Terminal Macro Enable is off."));
    auto steps = terminal::parse_macro_steps(text);
    if (!steps.ok()) return err(std::move(steps.error()));
    return start_terminal_steps(std::move(steps.value()), source);
}

Status<std::string> MainApp::start_terminal_steps(std::vector<terminal::TerminalStep> steps, std::string_view source) {
    auto& run = terminal.run;
    if (!terminal.macro_enabled) return err(std::string("Terminal Macro Enable is off."));
    if (run.run) return err(std::string("A Terminal macro/workflow is already running."));
    if (!terminal.connection) return err(std::string("Terminal is not connected."));
    const std::uint64_t count = steps.size();
    terminal.received_text->clear();
    auto started = terminal::TerminalRun::start(std::move(steps), terminal.connection->transmitter(), terminal.received_text);
    if (!started) return err(std::string("The Terminal macro worker could not be started."));
    run.run_id = base::sat_add(run.run_id, 1);
    run.step_index.reset();
    run.step_count = count;
    run.run = std::move(started);
    run.status = MacroStatus::Running;
    run.error_code.reset();
    run.error.reset();
    log(LogLevel::Info, "Terminal workflow run " + std::to_string(run.run_id) + " started in background by " + std::string(source) + ".");
    return ok_unit();
}

void MainApp::stop_terminal_macro() {
    auto& run = terminal.run;
    if (!run.run) return;
    std::unique_ptr<terminal::TerminalRun> stopping = std::move(run.run);
    stopping->stop_and_join();
    // What the steps that ran already sent and logged still reaches the logs; their progress,
    // failure or finish is overruled by the stop.
    while (auto event = stopping->events().try_recv()) {
        if (std::holds_alternative<terminal::run_event::Log>(*event) || std::holds_alternative<terminal::run_event::Sent>(*event)) {
            apply_terminal_run_event(*event);
        }
    }
    run.status = MacroStatus::Stopped;
    run.error_code = "cancelled";
    run.error = "Stopped by operator or Agent client.";
    log(LogLevel::Warning, "Tera Term macro stopped.");
}

void MainApp::close_terminal_on_exit() {
    if (terminal.run.run) {
        std::unique_ptr<terminal::TerminalRun> run = std::move(terminal.run.run);
        run->stop_and_join();
    }
    if (terminal.log_writer) {
        terminal.log_writer->close();
        terminal.log_writer.reset();
    }
    terminal.logging = false;
    close_serial_terminal();
}

}  // namespace qv::app
