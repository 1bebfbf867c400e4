// The command line's send: the typed text and the line ending go to the port, with echo,
// history and the terminal log.
#include "app/terminal/terminal_controller.h"

#include "base/saturating.h"
#include "base/unicode_text.h"
#include "terminal/utf8_stream.h"

namespace qv::app {
namespace {

// Keeps control characters out of the echo: tab (0x09), DEL (0x7F) and 0x85 are refused, while
// space (0x20) and 0xA0 pass.
bool echoed(char32_t c) { return c >= 0x20 && !(c >= 0x7F && c <= 0x9F); }

}  // namespace

void TerminalController::send_command() {
    // Taken out of the form at once; both failure paths below put it back, so the user can send it
    // again without retyping.
    std::string text = std::move(state_.form.command_text);
    state_.form.command_text.clear();
    if (!state_.connection) {
        log(LogLevel::Error, "Terminal is not connected");
        state_.form.command_text = std::move(text);
        return;
    }
    // The line ending joins only this copy: echo, history and log use the typed text alone. The
    // byte count includes it, so "AT" with a two-byte ending adds 4.
    std::string bytes = text;
    bytes += terminal::line_ending_bytes(state_.form.line_ending);
    // Read before bytes is moved into the block.
    const std::size_t queued = bytes.size();
    if (!state_.connection->queue(terminal::TxBlock{std::move(bytes), terminal::TxOrigin::CommandLine, std::nullopt, {}})) {
        log(LogLevel::Error, std::string(terminal::kDisconnectedChannelText));
        state_.form.command_text = std::move(text);
        return;
    }
    state_.tx_bytes = base::sat_add(state_.tx_bytes, queued);
    if (state_.form.local_echo) {
        const std::uint64_t now = wall_clock_ms();
        terminal::TerminalStyle echo_style;
        echo_style.local_echo = true;
        std::string carry;
        terminal::decode_utf8_stream(carry, text, [&](char32_t c) {
            if (echoed(c)) terminal::terminal_put_char(state_.screen, c, echo_style, now);
        });
        terminal::finish_current_line(state_.screen, now);
    }
    state_.form.history_cursor.reset();
    // Blank text is sent but not remembered, and a repeat of the newest entry is skipped: A, A, B,
    // A is stored as A, B, A.
    if (!base::trim_unicode_space(text).empty() &&
        (state_.command_history.empty() || state_.command_history.back() != text)) {
        if (state_.command_history.size() >= kCommandHistoryLimit) state_.command_history.pop_front();
        state_.command_history.push_back(text);
    }
    log_traffic(terminal::TrafficDirection::Sent, text);
}

void TerminalController::clear_output() { terminal::clear_terminal_scrollback(state_.screen); }

}  // namespace qv::app
