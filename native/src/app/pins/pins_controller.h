#pragma once
// The window's pin subsystem: the selection, the Buses, the Chip page's filters, the Pins drawer
// and the Bus editor. It owns their state; the pins themselves belong to the device and come in
// as arguments, and what a change means elsewhere (log lines, the waveform's validation) goes
// back to the caller.

#include "app/controller.h"
#include "app/pins/bus_editor.h"
#include "app/pins/pin_drawer_actions.h"
#include "app/pins/pin_rename.h"
#include "app/pins/pins_state.h"
#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv::app {

class PinsController : public Controller {
public:
    const PinsState& state() const { return state_; }

    // What the panels' widgets edit in place while they draw: the Chip page's filters, the
    // drawer's scope, search, width and scroll, and the Bus editor's edited copy.
    ChipViewFilters& chip_view() { return state_.chip_view; }
    PinDrawerState& drawer() { return state_.drawer; }
    BusEditorState& bus_editor() { return state_.bus_editor_state; }

    // `anchor`, when given, becomes the focused pin and where a Shift range starts.
    void select(std::set<std::size_t> pins, std::optional<std::size_t> anchor);
    void clear_selection();
    // The pin table follows the waveform order again.
    void follow_waveform_order();

    // A whole new Bus list (a loaded workspace): the editor closes and the selection clears.
    void replace_buses(std::vector<model::BusGroup> buses);
    // After the Bus editor window: keeps the window's own open flag; on an action or a close
    // request resets the editor, then applies the action. The log line of an applied change.
    std::optional<std::string> finish_bus_editor(bool window_open, const BusEditorAction& action, bool close_request);

    // The Rename pin window holds the request while it draws and answers it afterwards. Submit
    // applies the text and makes the pin the only selected one; the log line when the name changed.
    std::optional<RenamePinRequest> take_rename_request();
    std::optional<std::string> answer_rename(std::vector<model::Pin>& pins, RenamePinRequest request, RenameAnswer answer);

    // Applies one frame's reports of the Pins drawer.
    PinDrawerEffects apply_drawer_actions(const PinDrawerActions& actions, const PinDrawerLinks& links);

private:
    PinsState state_;
};

}  // namespace qv::app
