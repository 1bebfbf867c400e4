// The terminal log file: starting (at a path or through the Save dialog) and stopping it, and
// the entries of the traffic.
#include "app/terminal/terminal_controller.h"

#include "platform/save_dialog.h"

namespace qv::app {

void TerminalController::log_traffic(terminal::TrafficDirection direction, std::string_view bytes) {
    // Callers such as send_command need not check whether a log is open; without one the entry is
    // dropped.
    if (!state_.logging || !state_.log_writer) return;
    state_.log_writer->write_entry(wall_clock_ms(), direction, bytes);
}

void TerminalController::start_log(const std::filesystem::path& path) {
    // The new writer is opened before the old one is closed, so a failed start leaves a running
    // log untouched and still recording.
    auto started = terminal::TerminalLogWriter::start(path);
    if (!started.ok()) {
        log(LogLevel::Error, started.error().message());
        return;
    }
    if (state_.log_writer) state_.log_writer->close();
    state_.log_writer.emplace(std::move(started.value()));
    state_.log_path = path;
    state_.logging = true;
    log(LogLevel::Success, "Terminal log recording started: " + path.string());
}

void TerminalController::start_log_dialog() {
    if (auto path = platform::show_save_dialog({"Terminal log", "log", std::nullopt, "quellmar-capture.log"})) start_log(*path);
}

void TerminalController::stop_log() {
    // Holds no value until a start has succeeded; the message below then names no file.
    const auto path = state_.log_path;
    if (state_.log_writer) {
        // Closed explicitly before the writer is destroyed, as start_log does before replacing
        // one.
        state_.log_writer->close();
        state_.log_writer.reset();
    }
    state_.logging = false;
    log(LogLevel::Success, path ? "Terminal log saved to " + path->string() + "." : std::string("Terminal log stopped."));
}

}  // namespace qv::app
