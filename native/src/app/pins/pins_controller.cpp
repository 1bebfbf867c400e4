#include "app/pins/pins_controller.h"

#include "app/pins/pin_order.h"

namespace qv::app {

void PinsController::select(std::set<std::size_t> pins, std::optional<std::size_t> anchor) {
    state_.selected_pins = std::move(pins);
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

std::optional<std::string> PinsController::finish_bus_editor(bool window_open, const BusEditorAction& action, bool close_request) {
    auto& editor = state_.bus_editor_state;
    editor.open = window_open;
    if (action.kind == BusEditorActionKind::None && !close_request) return std::nullopt;
    editor.reset();
    return apply_bus_editor_action(state_.bus_groups, action);
}

std::optional<RenamePinRequest> PinsController::take_rename_request() {
    auto request = std::move(state_.drawer.rename_pin);
    state_.drawer.rename_pin.reset();
    return request;
}

std::optional<std::string> PinsController::answer_rename(std::vector<model::Pin>& pins, RenamePinRequest request,
                                                         RenameAnswer answer) {
    if (answer == RenameAnswer::StillOpen) {
        if (request.pin < pins.size()) state_.drawer.rename_pin = std::move(request);
        return std::nullopt;
    }
    state_.drawer.rename_pin.reset();
    if (answer == RenameAnswer::Cancel || request.pin >= pins.size()) return std::nullopt;
    model::Pin& pin = pins[request.pin];
    const bool changed = set_pin_display_name(pin, request.text);
    select({request.pin}, request.pin);
    if (!changed) return std::nullopt;
    return "Renamed pin " + pin.number + " to " + pin.display_name();
}

PinDrawerEffects PinsController::apply_drawer_actions(const PinDrawerActions& actions, const PinDrawerLinks& links) {
    PinDrawerTarget target{links, state_};
    return apply_pin_drawer_actions(actions, target);
}

}  // namespace qv::app
