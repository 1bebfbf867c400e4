#pragma once
// What the window keeps about the pins of the selected device: which are selected, the Buses
// the user made, and the Chip page's search and filters. PinsController owns it.

#include "app/pins/pin_drawer_state.h"
#include "app/pins/bus_editor_state.h"
#include "model/bus_group.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv::app {

// The Chip page's "Find net, ball or port" text and its two check-boxes.
struct ChipViewFilters {
    std::string search;
    bool io_only = false;
    bool waveform_only = false;
};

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

    ChipViewFilters chip_view;

    // The Pins drawer's list scope, search, sort, drags and pending rename.
    PinDrawerState drawer;
};

}  // namespace qv::app
