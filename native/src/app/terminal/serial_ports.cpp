// The terminal controller's construction and its port list: listing, descriptions and keeping the chosen port selected.
#include "app/terminal/terminal_controller.h"

#include "platform/serial_port_list.h"
#include "terminal/port_description.h"

#include <chrono>

namespace qv::app {

std::uint64_t wall_clock_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A clock set before 1970 gives 0; the cast would otherwise wrap to a huge value.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::string_view macro_status_word(MacroStatus status) {
    // Indexed by the enumerator's value, so the words must stay in the order of MacroStatus.
    constexpr std::string_view kWords[] = {"idle", "running", "completed", "failed", "stopped"};
    return kWords[static_cast<std::size_t>(status)];
}

TerminalController::TerminalController(SharedServices& services, std::vector<std::string> extra_port_paths)
    : services_(services) {
    // Stored before refresh_ports, which reads them for its query.
    state_.extra_port_paths = std::move(extra_port_paths);
    refresh_ports();
}

std::size_t TerminalController::refresh_ports() {
    // The selection is remembered by name because positions shift: with COM3 and COM5 listed and
    // index 1 chosen, losing COM3 moves COM5 to index 0. An index past the end counts as no
    // selection.
    std::optional<std::string> previous;
    if (state_.form.selected_index && *state_.form.selected_index < state_.ports.size()) {
        previous = state_.ports[*state_.form.selected_index];
    }
    platform::SerialPortQuery query;
    query.extra_paths = state_.extra_port_paths;
    const auto found = platform::list_serial_ports(query);
    state_.ports.clear();
    state_.port_descriptions.clear();
    // Both lists grow together, so one index names the same port in each.
    for (const auto& port : found) {
        state_.ports.push_back(port.name);
        state_.port_descriptions.push_back(terminal::port_description(port));
    }
    state_.form.selected_index = terminal::restore_port_selection(previous, state_.ports);
    return state_.ports.size();
}

}  // namespace qv::app
