// The terminal log file: starting (at a path or through the Save dialog) and stopping it, and
// the entries of the traffic.
#include "app/main_app.h"

#include "platform/save_dialog.h"

namespace qv::app {

void MainApp::log_terminal_traffic(terminal::TrafficDirection direction, std::string_view bytes) {
    if (!terminal.logging || !terminal.log_writer) return;
    terminal.log_writer->write_entry(wall_clock_ms(), direction, bytes);
}

void MainApp::start_terminal_log(const std::filesystem::path& path) {
    auto started = terminal::TerminalLogWriter::start(path);
    if (!started.ok()) {
        log(LogLevel::Error, started.error().message());
        return;
    }
    if (terminal.log_writer) terminal.log_writer->close();
    terminal.log_writer.emplace(std::move(started.value()));
    terminal.log_path = path;
    terminal.logging = true;
    log(LogLevel::Success, "Terminal log recording started: " + path.string());
}

void MainApp::start_terminal_log_dialog() {
    if (auto path = platform::show_save_dialog({"Terminal log", "log", std::nullopt, "quellmar-capture.log"})) start_terminal_log(*path);
}

void MainApp::stop_terminal_log() {
    const auto path = terminal.log_path;
    if (terminal.log_writer) {
        terminal.log_writer->close();
        terminal.log_writer.reset();
    }
    terminal.logging = false;
    log(LogLevel::Success, path ? "Terminal log saved to " + path->string() + "." : std::string("Terminal log stopped."));
}

}  // namespace qv::app
