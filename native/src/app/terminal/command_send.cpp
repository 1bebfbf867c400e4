// The command line's send: the typed text and the line ending go to the port, with echo,
// history and the terminal log.
#include "app/main_app.h"

#include "base/saturating.h"
#include "base/unicode_text.h"
#include "terminal/utf8_stream.h"

namespace qv::app {
namespace {

bool echoed(char32_t c) { return c >= 0x20 && !(c >= 0x7F && c <= 0x9F); }

}  // namespace

void MainApp::send_terminal_command() {
    std::string text = std::move(terminal.command_text);
    terminal.command_text.clear();
    if (!terminal.connection) {
        log(LogLevel::Error, "Terminal is not connected");
        terminal.command_text = std::move(text);
        return;
    }
    std::string bytes = text;
    bytes += terminal::line_ending_bytes(terminal.line_ending);
    const std::size_t queued = bytes.size();
    if (!terminal.connection->queue(terminal::TxBlock{std::move(bytes), terminal::TxOrigin::CommandLine, std::nullopt})) {
        log(LogLevel::Error, std::string(terminal::kDisconnectedChannelText));
        terminal.command_text = std::move(text);
        return;
    }
    terminal.tx_bytes = base::sat_add(terminal.tx_bytes, queued);
    if (terminal.local_echo) {
        const std::uint64_t now = wall_clock_ms();
        terminal::TerminalStyle echo_style;
        echo_style.local_echo = true;
        std::string carry;
        terminal::decode_utf8_stream(carry, text, [&](char32_t c) {
            if (echoed(c)) terminal::terminal_put_char(terminal.screen, c, echo_style, now);
        });
        terminal::finish_current_line(terminal.screen, now);
    }
    terminal.history_cursor.reset();
    if (!base::trim_unicode_space(text).empty() &&
        (terminal.command_history.empty() || terminal.command_history.back() != text)) {
        if (terminal.command_history.size() >= kCommandHistoryLimit) terminal.command_history.pop_front();
        terminal.command_history.push_back(text);
    }
    log_terminal_traffic(terminal::TrafficDirection::Sent, text);
}

}  // namespace qv::app
