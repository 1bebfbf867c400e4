#pragma once
// The serial terminal: the port list, the connection and its receive phase, the command line's
// send, the terminal log, and macro or workflow runs. Failures come back as the text the caller
// shows or logs; everything else reports through the activity log.

#include "app/controller.h"
#include "app/shared_services.h"
#include "app/terminal/terminal_state.h"
#include "base/result.h"
#include "formats/workspace/preferences.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

class TerminalController final : public Controller {
public:
    // extra_port_paths: device paths listed beside the found ports. Lists the ports once.
    TerminalController(SharedServices& services, std::vector<std::string> extra_port_paths);

    // Received bytes and reader reports, then the events of a running macro or workflow.
    void poll(FrameContext& ctx) override;
    void poll_port();
    void poll_run();
    // Takes the text of a macro file whose read has ended.
    void poll_macro_file();
    // While connected, running a macro or workflow, or reading a macro file.
    bool wants_fast_frames() const override;
    // Stops a run, closes the log and the port.
    void on_exit() override;

    const TerminalState& state() const { return state_; }
    TerminalForm& form() { return state_.form; }
    const TerminalForm& form() const { return state_.form; }
    // What a workspace saves of the terminal, and what its load puts back (the port stays closed).
    formats::workspace::TerminalPreferences preferences() const;
    void apply_preferences(const formats::workspace::TerminalPreferences& prefs);
    // The status line the last received bytes asked for; handed out once.
    std::optional<std::string> take_status_text();

    std::size_t refresh_ports();
    Status<std::string> connect();
    // Stops a run, closes the port and says so on the screen.
    void disconnect();
    // As disconnect, when connected; a run is stopped either way. True when a port was closed.
    bool disconnect_if_connected();
    void send_command();
    void clear_output();

    void start_log(const std::filesystem::path& path);
    void stop_log();

    Status<std::string> run_macro(std::string_view text, std::string_view source);
    Status<std::string> start_steps(std::vector<terminal::TerminalStep> steps, std::string_view source);
    void stop_macro();
    void save_macro(const std::filesystem::path& path);
    // Starts reading the file on a worker (a regular file of at most 16 MiB); the frame's
    // poll_macro_file puts its text in the editor or logs why not.
    void load_macro(const std::filesystem::path& path);
    bool macro_file_reading() const { return state_.macro_file.has_value(); }
    // The native dialogs in front of the macro file and the log: a cancelled dialog does nothing.
    void load_macro_dialog();
    void save_macro_dialog();
    void start_log_dialog();

private:
    void close_port();
    void log_traffic(terminal::TrafficDirection direction, std::string_view bytes);
    // Applies one runner event; true when it ends the run.
    bool apply_run_event(terminal::TerminalRunEvent& event);
    void log(LogLevel level, std::string text) { services_.log(level, std::move(text)); }
    std::string tr(std::string_view english) const { return services_.tr(english); }

    SharedServices& services_;
    TerminalState state_;
    std::optional<std::string> status_text_;
};

}  // namespace qv::app
