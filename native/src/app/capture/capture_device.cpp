// The device a capture reads: the selected device model.
#include "app/main_app.h"

#include <algorithm>

namespace qv::app {

model::JtagDevice& MainApp::selected_device() {
    if (model.devices.empty()) model.devices.emplace_back();
    return model.devices[std::min(model.selected_device_index, model.devices.size() - 1)];
}

const model::JtagDevice& MainApp::selected_device() const {
    return model.devices[std::min(model.selected_device_index, model.devices.size() - 1)];
}

}  // namespace qv::app
