#pragma once
// What the Pins drawer keeps between frames: the list's scope, search and sort, drags and
// click-to-move in progress, the hovered lane and the pending rename.

#include "app/pins/pin_order.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

// The open "Rename pin" editor: the edited text, the pin's index in the selected device, and
// whether the text field should take the keyboard focus on its next frame.
struct RenamePinRequest {
    std::string text;
    std::size_t pin = 0;
    bool focus_pending = true;
};

struct PinDrawerState {
    PinSortColumn sort_column = PinSortColumn::WaveformOrder;
    bool sort_ascending = true;
    // "All {count}" instead of "In the waveform".
    bool show_all = false;
    std::string list_search;

    // A drag of rows: the pin it started on and the pins it carries.
    std::optional<std::size_t> drag_source;
    std::vector<std::size_t> drag_pins;
    // A click-to-move: the source picked by the first handle click and the pins it carries.
    std::optional<std::size_t> move_source;
    std::vector<std::size_t> move_pins;

    // The lanes-list row under the pointer (Bus rows first, then pin rows).
    std::optional<std::size_t> hovered_lane_row;
    std::optional<RenamePinRequest> rename_pin;
    // The drawer's width, kept while the user resizes it.
    float width = 370.0f;
    // The lanes list's scroll offset after the last frame, to tell a scroll of the list by hand.
    std::optional<float> lanes_list_scroll;
};

}  // namespace qv::app
