#pragma once
// The Pins drawer's per-frame action record and the one function that applies it. The drawer's
// lists only report what the user did here while they draw; apply_pin_drawer_actions then
// changes the selection, the pins and the drawer's state in a fixed order, each step seeing the
// effects of the earlier ones.

#include "analysis/validation/proof_checks.h"
#include "app/pins/pin_drawer_state.h"
#include "app/pins/pin_row_action.h"
#include "app/pins/pins_state.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

// Modifier keys held at a click; only shift, ctrl and command steer the selection.
struct RowModifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool mac_cmd = false;
    bool command = false;
    friend bool operator==(const RowModifiers&, const RowModifiers&) = default;
};

struct RowClick {
    std::size_t pin = 0;
    RowModifiers modifiers;
    friend bool operator==(const RowClick&, const RowClick&) = default;
};

struct RowDrop {
    std::size_t pin = 0;
    bool after = false;  // below the target pin
    friend bool operator==(const RowDrop&, const RowDrop&) = default;
};

struct RowActionReport {
    std::size_t pin = 0;
    PinRowAction action;
};

// Empty at the start of every frame; filled while the drawer draws.
struct PinDrawerActions {
    std::vector<std::size_t> displayed_rows;  // the listed pins, in the shown order
    std::optional<RowClick> clicked_row;
    std::optional<RowActionReport> row_action;
    std::optional<std::size_t> drag_started;
    std::optional<RowDrop> drop_target;
    std::optional<std::size_t> move_click;  // a handle click: source, then destination
    std::optional<std::size_t> hide_request;
    std::optional<bool> show_all_request;  // "All" (true) or "None" (false)
    std::optional<PinSortColumn> clicked_sort_column;  // never WaveformOrder
    bool manual_order_requested = false;
    bool save_requested = false;
    bool hide_panel_requested = false;
    std::optional<std::size_t> hovered_lane;
    // Input facts of the frame rather than reports: a pointer button went up.
    bool pointer_released = false;
};

// What the actions change beyond the pin state, lent for one call.
struct PinDrawerLinks {
    std::vector<model::Pin>& pins;
    std::optional<std::size_t>& trigger_pin;
    std::optional<analysis::validation::WaveformValidation>& waveform_validation;
    std::string& status_text;
    bool& panel_open;
    bool chinese = false;
};

// Everything the actions change.
struct PinDrawerTarget : PinDrawerLinks {
    PinsState& state;
};

// What the caller carries out with the window: the clipboard and the recording save dialog.
struct PinDrawerEffects {
    std::optional<std::string> clipboard_text;
    bool save_recording = false;
};

PinDrawerEffects apply_pin_drawer_actions(const PinDrawerActions& actions, PinDrawerTarget& target);

// "Name", "Pin #", "Port" or "Type": the column names the status message uses untranslated.
const char* sort_column_name(PinSortColumn column);

}  // namespace qv::app
