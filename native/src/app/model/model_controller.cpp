// The shown device model.
#include "app/model/model_controller.h"

#include <algorithm>

namespace qv::app {

// An empty list gets a blank model first, since size() - 1 would wrap around at zero. With 3
// devices, index 7 gives the one at 2.
model::JtagDevice& ModelController::selected_device() {
    if (state_.devices.empty()) state_.devices.emplace_back();
    return state_.devices[std::min(state_.selected_device_index, state_.devices.size() - 1)];
}

const model::JtagDevice& ModelController::selected_device() const {
    // Being const, this can't add a blank model, so the list must not be empty.
    return state_.devices[std::min(state_.selected_device_index, state_.devices.size() - 1)];
}

bool ModelController::select_device(std::size_t index) {
    if (index >= state_.devices.size() || index == state_.selected_device_index) return false;
    state_.selected_device_index = index;
    return true;
}

std::size_t ModelController::add_and_select(model::JtagDevice device) {
    state_.devices.push_back(std::move(device));
    state_.selected_device_index = state_.devices.size() - 1;
    return state_.selected_device_index;
}

}  // namespace qv::app
