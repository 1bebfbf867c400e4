// Opening and closing the terminal's serial connection.
#include "app/terminal/terminal_controller.h"

#include "i18n/translate.h"

namespace qv::app {

Status<std::string> TerminalController::connect() {
    // Closing comes first, so a connect that fails, even for want of a selected port, leaves the
    // terminal disconnected.
    close_port();
    if (!state_.form.selected_index || *state_.form.selected_index >= state_.ports.size()) {
        return err(terminal::ConnectError(terminal::ConnectErrorKind::NoPortSelected).message());
    }
    const std::string port = state_.ports[*state_.form.selected_index];
    // The connection gets the same received_text that start_steps clears and hands to a run.
    auto opened = terminal::SerialConnection::open(port, state_.form.baud_rate, state_.received_text);
    if (!opened.ok()) return err(opened.error().message());
    state_.connection.emplace(std::move(opened.value()));
    state_.connected = true;
    state_.port_lost = false;
    // Reset only after a successful open; a failed attempt keeps the earlier totals.
    state_.rx_bytes = 0;
    state_.tx_bytes = 0;
    const std::string line = i18n::translate_fill(services_.chinese(), "Connected to {port} at {baud} baud",
                                                  {{"port", port}, {"baud", std::to_string(state_.form.baud_rate)}});
    terminal::terminal_push_line(state_.screen, line, wall_clock_ms());
    state_.form.scroll_to_latest = true;
    return ok_unit();
}

void TerminalController::close_port() {
    if (state_.connection) {
        state_.connection->close();
        state_.connection.reset();
    }
    state_.connected = false;
    state_.port_lost = false;
}

void TerminalController::disconnect() {
    // The run goes before the port: it sends through the connection's transmitter, and stop_macro
    // still polls the port for the last sends.
    stop_macro();
    close_port();
    terminal::terminal_push_line(state_.screen, tr("Disconnected"), wall_clock_ms());
}

// When connected, disconnect calls stop_macro again; that second call finds no run and returns at
// once.
bool TerminalController::disconnect_if_connected() {
    stop_macro();
    if (!state_.connected) return false;
    disconnect();
    return true;
}

}  // namespace qv::app
