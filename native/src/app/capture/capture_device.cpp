// The device a capture reads: the selected device model.
#include "app/main_app.h"

#include <algorithm>

namespace qv::app {

model::JtagDevice& selected_device(MainApp& app) {
    if (app.model.devices.empty()) app.model.devices.emplace_back();
    return app.model.devices[std::min(app.model.selected_device_index, app.model.devices.size() - 1)];
}

const model::JtagDevice& selected_device(const MainApp& app) {
    return app.model.devices[std::min(app.model.selected_device_index, app.model.devices.size() - 1)];
}

}  // namespace qv::app
