// Opening and closing the terminal's serial connection.
#include "app/main_app.h"

#include "i18n/translate.h"

namespace qv::app {

Status<std::string> MainApp::connect_serial_terminal() {
    close_serial_terminal();
    if (!terminal.selected_index || *terminal.selected_index >= terminal.ports.size()) {
        return err(terminal::ConnectError(terminal::ConnectErrorKind::NoPortSelected).message());
    }
    const std::string port = terminal.ports[*terminal.selected_index];
    auto opened = terminal::SerialConnection::open(port, terminal.baud_rate, terminal.received_text);
    if (!opened.ok()) return err(opened.error().message());
    terminal.connection.emplace(std::move(opened.value()));
    terminal.connected = true;
    terminal.port_lost = false;
    terminal.rx_bytes = 0;
    terminal.tx_bytes = 0;
    terminal::terminal_push_line(
        terminal.screen,
        i18n::translate_fill(chinese(), "Connected to {port} at {baud} baud", {{"port", port}, {"baud", std::to_string(terminal.baud_rate)}}),
        wall_clock_ms());
    terminal.scroll_to_latest = true;
    return ok_unit();
}

void MainApp::close_serial_terminal() {
    if (terminal.connection) {
        terminal.connection->close();
        terminal.connection.reset();
    }
    terminal.connected = false;
    terminal.port_lost = false;
}

void MainApp::disconnect_serial_terminal() {
    stop_terminal_macro();
    close_serial_terminal();
    terminal::terminal_push_line(terminal.screen, tr("Disconnected"), wall_clock_ms());
}

}  // namespace qv::app
