#pragma once
// The New/Edit Bus window's state: which Bus is edited (none for a new one), the edited copy,
// the one selected row of each list, the last Save Bus message and whether the window is open.
// Nothing reaches the Bus list before Save Bus passes.

#include "model/bus_group.h"

#include <cstddef>
#include <optional>
#include <string>

namespace qv::app {

struct BusEditorState {
    std::optional<std::size_t> editing_index;        // into the Bus list; none for a new Bus
    std::optional<std::size_t> selected_member;      // row of the member list
    std::optional<std::size_t> selected_device_pin;  // pin index in the editor's device
    std::optional<model::BusGroup> edited_bus;
    std::optional<std::string> message;              // the last failed Save Bus
    bool open = false;

    // Closes the window and drops the edited Bus and the message; the next opening sets the rest.
    void reset() {
        open = false;
        edited_bus.reset();
        message.reset();
    }
};

}  // namespace qv::app
