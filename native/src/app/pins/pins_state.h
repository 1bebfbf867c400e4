#pragma once
// What the window keeps about the pins of the selected device: which are selected, the Buses
// the user made, and the Chip page's search and filters. The lists and the Chip page change it
// only through what they report after drawing.

#include "app/pins/pin_drawer_state.h"
#include "app/pins/bus_editor_state.h"
#include "model/bus_group.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv::app {

struct PinsState {
    // Every device's Buses, in the order they were made or loaded.
    std::vector<model::BusGroup> bus_groups;
    // The New/Edit Bus window.
    BusEditorState bus_editor_state;

    // Pin indices of the selected device, ordered.
    std::set<std::size_t> selected_pins;
    // The pin the inspector and the ball map outline.
    std::optional<std::size_t> focused_pin;
    // Where a Shift range selection starts.
    std::optional<std::size_t> last_clicked_pin;

    // The Chip page's "Find net, ball or port" text and its two check-boxes.
    std::string chip_view_search;
    bool chip_view_io_only = false;
    bool chip_view_waveform_only = false;

    // The Pins drawer's list scope, search, sort, drags and pending rename.
    PinDrawerState drawer;
};

}  // namespace qv::app
