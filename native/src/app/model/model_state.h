#pragma once
// The device models the window works on and which one is selected.

#include "model/jtag_device.h"

#include <cstddef>
#include <vector>

namespace qv::app {

struct ModelState {
    ModelState() { devices.emplace_back(); }

    // Never empty. Read through MainApp::selected_device, which clamps the index.
    std::vector<model::JtagDevice> devices;
    std::size_t selected_device_index = 0;
};

}  // namespace qv::app
