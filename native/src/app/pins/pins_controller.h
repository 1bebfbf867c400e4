#pragma once
// The window's pin subsystem: the selection, the Buses, the Chip page's filters, the Pins drawer
// and the Bus editor. It owns their state; the pins themselves belong to the device and come in
// as arguments with the waveform facts a change touches (its trigger pin and validation), and
// its log lines and status line go to the shared services.

#include "app/controller.h"
#include "app/pins/bus_editor.h"
#include "app/pins/pin_drawer_actions.h"
#include "app/pins/pin_rename.h"
#include "app/pins/pins_state.h"
#include "app/shared_services.h"
#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qv::app {

class PinsController : public Controller {
public:
    explicit PinsController(SharedServices& services) : services_(services) {}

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
    // A copy of the device the edited Bus belongs to; a device without pins when it is not loaded.
    model::JtagDevice bus_editor_device(std::span<const model::JtagDevice> devices) const;
    // After the Bus editor window: keeps the window's own open flag; on an action or a close
    // request resets the editor, then applies the action and logs an applied change.
    void finish_bus_editor(bool window_open, const BusEditorAction& action, bool close_request);

    // The Rename pin window holds the request while it draws and answers it afterwards. Submit
    // applies the text and makes the pin the only selected one; a changed name is logged and
    // drops the waveform's validation. Cancel drops the request; StillOpen keeps it.
    std::optional<RenamePinRequest> take_rename_request();
    void answer_rename(std::vector<model::Pin>& pins, std::optional<analysis::validation::WaveformValidation>& validation,
                       RenamePinRequest request, RenameAnswer answer);

    // Applies one frame's reports of the Pins drawer to the device's pins, the waveform's
    // trigger pin and validation, the drawer's open flag and the pin state.
    PinDrawerEffects apply_drawer_frame(const PinDrawerActions& actions, std::vector<model::Pin>& pins,
                                        std::optional<std::size_t>& trigger_pin,
                                        std::optional<analysis::validation::WaveformValidation>& validation, bool& panel_open);

    // The empty drawer's "Import BSDL": the window opens the import's dialog once the drawer is drawn.
    void request_bsdl_import() { bsdl_import_requested_ = true; }
    bool take_bsdl_import_request() { return std::exchange(bsdl_import_requested_, false); }

private:
    SharedServices& services_;
    PinsState state_;
    bool bsdl_import_requested_ = false;
};

}  // namespace qv::app
