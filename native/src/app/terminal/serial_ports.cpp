// The terminal's port list: listing, descriptions and keeping the chosen port selected.
#include "app/main_app.h"

#include "platform/serial_port_list.h"
#include "terminal/port_description.h"

#include <chrono>

namespace qv::app {

std::uint64_t wall_clock_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::string_view macro_status_word(MacroStatus status) {
    constexpr std::string_view kWords[] = {"idle", "running", "completed", "failed", "stopped"};
    return kWords[static_cast<std::size_t>(status)];
}

std::size_t MainApp::refresh_serial_ports() {
    std::optional<std::string> previous;
    if (terminal.selected_index && *terminal.selected_index < terminal.ports.size()) {
        previous = terminal.ports[*terminal.selected_index];
    }
    platform::SerialPortQuery query;
    query.extra_paths = terminal.extra_port_paths;
    const auto found = platform::list_serial_ports(query);
    terminal.ports.clear();
    terminal.port_descriptions.clear();
    for (const auto& port : found) {
        terminal.ports.push_back(port.name);
        terminal.port_descriptions.push_back(terminal::port_description(port));
    }
    terminal.selected_index = terminal::restore_port_selection(previous, terminal.ports);
    return terminal.ports.size();
}

}  // namespace qv::app
