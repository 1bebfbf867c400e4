/*
 * Changes the pin state on behalf of the window and its panels. Selection, Buses, drawer and Bus
 * editor share one state object, so replacing the Buses also resets the editor and the selection.
 * A rename request is taken out while its window draws and put back by the answer if the window
 * stays open. Log lines and the status text go out through the shared services.
 */
#include "app/pins/pins_controller.h"

#include "app/pins/pin_order.h"

namespace qv::app {

void PinsController::select(std::set<std::size_t> pins, std::optional<std::size_t> anchor) {
    state_.selected_pins = std::move(pins);
    // Without an anchor the earlier focus and Shift start stay, even if they are not in the new
    // selection.
    if (!anchor) return;
    state_.focused_pin = anchor;
    state_.last_clicked_pin = anchor;
}

void PinsController::clear_selection() {
    state_.selected_pins.clear();
    state_.focused_pin.reset();
    state_.last_clicked_pin.reset();
}

void PinsController::follow_waveform_order() { state_.drawer.sort_column = PinSortColumn::WaveformOrder; }

void PinsController::replace_buses(std::vector<model::BusGroup> buses) {
    state_.bus_groups = std::move(buses);
    state_.bus_editor_state.reset();
    clear_selection();
}

model::JtagDevice PinsController::bus_editor_device(std::span<const model::JtagDevice> devices) const {
    const auto& editor = state_.bus_editor_state;
    if (!editor.edited_bus) return {};
    const auto index = bus_editor_device_index(devices, *editor.edited_bus);
    return index ? devices[*index] : model::JtagDevice{};
}

void PinsController::finish_bus_editor(bool window_open, const BusEditorAction& action, bool close_request) {
    auto& editor = state_.bus_editor_state;
    editor.open = window_open;
    // A window closed without an action or close request ends here, with its edited state still
    // held.
    if (action.kind == BusEditorActionKind::None && !close_request) return;
    editor.reset();
    if (auto line = apply_bus_editor_action(state_.bus_groups, action)) services_.log(LogLevel::Success, std::move(*line));
}

std::optional<RenamePinRequest> PinsController::take_rename_request() {
    // Moving from an optional leaves it engaged with a moved-from value, so the reset on the next
    // line is what empties the slot.
    auto request = std::move(state_.drawer.rename_pin);
    state_.drawer.rename_pin.reset();
    return request;
}

void PinsController::answer_rename(std::vector<model::Pin>& pins, std::optional<analysis::validation::WaveformValidation>& validation,
                                   RenamePinRequest request, RenameAnswer answer) {
    if (answer == RenameAnswer::StillOpen) {
        // An index beyond the current pins drops the request instead of keeping an editor open for
        // a missing pin.
        if (request.pin < pins.size()) state_.drawer.rename_pin = std::move(request);
        return;
    }
    state_.drawer.rename_pin.reset();
    if (answer == RenameAnswer::Cancel || request.pin >= pins.size()) return;
    model::Pin& pin = pins[request.pin];
    const bool changed = set_pin_display_name(pin, request.text);
    // Selecting comes before the change test, so submitting an unchanged name still selects and
    // focuses the pin.
    select({request.pin}, request.pin);
    if (!changed) return;
    validation.reset();
    services_.log(LogLevel::Success, "Renamed pin " + pin.number + " to " + pin.display_name());
}

PinDrawerEffects PinsController::apply_drawer_frame(const PinDrawerActions& actions, std::vector<model::Pin>& pins,
                                                    std::optional<std::size_t>& trigger_pin,
                                                    std::optional<analysis::validation::WaveformValidation>& validation,
                                                    bool& panel_open) {
    // The actions work on a copy of the status text, and it is written back below just when they
    // altered it.
    std::string status = services_.status_text();
    PinDrawerTarget target{{pins, trigger_pin, validation, status, panel_open, services_.chinese()}, state_};
    auto effects = apply_pin_drawer_actions(actions, target);
    if (status != services_.status_text()) services_.set_status_text(std::move(status));
    return effects;
}

}  // namespace qv::app
