// Starting, stopping and parsing macro and workflow runs.
#include "app/terminal/terminal_controller.h"

#include "base/saturating.h"
#include "terminal/macro_parser.h"

namespace qv::app {

Status<std::string> TerminalController::run_macro(std::string_view text, std::string_view source) {
    if (!state_.form.macro_enabled) return err(std::string("Terminal Macro Enable is off."));
    auto steps = terminal::parse_macro_steps(text);
    if (!steps.ok()) return err(std::move(steps.error()));
    return start_steps(std::move(steps.value()), source);
}

Status<std::string> TerminalController::start_steps(std::vector<terminal::TerminalStep> steps, std::string_view source) {
    auto& run = state_.run;
    if (!state_.form.macro_enabled) return err(std::string("Terminal Macro Enable is off."));
    if (run.run) return err(std::string("A Terminal macro/workflow is already running."));
    if (!state_.connection) return err(std::string("Terminal is not connected."));
    const std::uint64_t count = steps.size();
    state_.received_text->clear();
    auto started = terminal::TerminalRun::start(std::move(steps), state_.connection->transmitter(), state_.received_text);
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

void TerminalController::stop_macro() {
    auto& run = state_.run;
    if (!run.run) return;
    std::unique_ptr<terminal::TerminalRun> stopping = std::move(run.run);
    stopping->stop_and_join();
    // What the steps that ran already logged still reaches the log; their progress,
    // failure or finish is overruled by the stop.
    while (auto event = stopping->events().try_recv()) {
        if (std::holds_alternative<terminal::run_event::Log>(*event)) apply_run_event(*event);
    }
    // The sends of the finished steps reach the terminal log from the reader, in order.
    poll_port();
    run.status = MacroStatus::Stopped;
    run.error_code = "cancelled";
    run.error = "Stopped by operator or Agent client.";
    log(LogLevel::Warning, "Tera Term macro stopped.");
}

void TerminalController::on_exit() {
    // A macro file read is bounded, so waiting for it is short.
    state_.macro_file.reset();
    if (state_.run.run) {
        std::unique_ptr<terminal::TerminalRun> run = std::move(state_.run.run);
        run->stop_and_join();
    }
    if (state_.log_writer) {
        state_.log_writer->close();
        state_.log_writer.reset();
    }
    state_.logging = false;
    close_port();
}

}  // namespace qv::app
