#pragma once
// The serial terminal's state, owned by TerminalController: port list and choice, the open
// connection, the screen, the command line and its history, the terminal log, the macro text and
// the state of the macro or workflow run. UI thread only; the connection and the run own their
// threads.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/regular_file.h"
#include "platform/worker_thread.h"
#include "terminal/line_ending.h"
#include "terminal/received_text.h"
#include "terminal/serial_connection.h"
#include "terminal/step_runner.h"
#include "terminal/terminal_log.h"
#include "terminal/terminal_screen.h"

namespace qv::app {

inline constexpr std::uint32_t kDefaultTerminalBaud = 115200;
inline constexpr std::size_t kCommandHistoryLimit = 100;
inline constexpr std::string_view kDefaultMacroText = "sendln 'status'\npause 100\n";

enum class MacroStatus : std::uint8_t { Idle = 0, Running = 1, Completed = 2, Failed = 3, Stopped = 4 };

// "idle", "running", "completed", "failed", "stopped": the word agents read.
std::string_view macro_status_word(MacroStatus status);

// The latest macro or workflow run.
struct TerminalRunState {
    std::unique_ptr<terminal::TerminalRun> run;  // present while a run is active
    MacroStatus status = MacroStatus::Idle;
    std::uint64_t run_id = 0;
    std::optional<std::uint64_t> step_index;
    std::uint64_t step_count = 0;
    std::optional<std::string> error_code;  // "send_failed", "expect_timeout", "cancelled"
    std::optional<std::string> error;
};

// What the Terminal tab's widgets (and an agent's configure) edit in place.
struct TerminalForm {
    std::optional<std::size_t> selected_index;
    std::uint32_t baud_rate = kDefaultTerminalBaud;

    std::string command_text;
    std::optional<std::size_t> history_cursor;
    terminal::LineEnding line_ending = terminal::LineEnding::CrLf;
    bool local_echo = false;
    bool show_timestamps = false;

    std::string macro_text{kDefaultMacroText};
    bool macro_enabled = true;
    bool tera_term_compatible = true;

    // Panel flags of the Terminal tab.
    bool show_macro_editor = false;
    float macro_editor_width = 320;  // dragged by its left edge, kept while the program runs
    bool scroll_to_latest = false;
    bool focus_command = false;  // the command line takes the keys again after a send
};

// A macro file being read off the window thread; the frame takes its text once the read ends.
struct MacroFileRead {
    std::filesystem::path path;
    platform::WorkerThread<Result<std::string, platform::WholeFileError>> worker;
};

struct TerminalState {
    TerminalForm form;

    // Ports as last listed.
    std::vector<std::string> ports;
    std::vector<std::string> port_descriptions;
    std::vector<std::string> extra_port_paths;  // device paths listed beside the found ports

    std::optional<terminal::SerialConnection> connection;  // present while connected
    bool connected = false;
    bool port_lost = false;  // the open port stopped answering
    std::shared_ptr<terminal::ReceivedText> received_text = std::make_shared<terminal::ReceivedText>();
    std::uint64_t rx_bytes = 0;
    std::uint64_t tx_bytes = 0;

    terminal::TerminalScreen screen;
    std::deque<std::string> command_history;

    bool logging = false;
    std::optional<std::filesystem::path> log_path;
    std::optional<terminal::TerminalLogWriter> log_writer;

    TerminalRunState run;
    std::optional<MacroFileRead> macro_file;  // present while a macro file is read
};

// Milliseconds since 1970 now, 0 when the clock reads earlier.
std::uint64_t wall_clock_ms();

}  // namespace qv::app
