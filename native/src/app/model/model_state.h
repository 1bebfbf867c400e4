#pragma once
// The device models the window works on and which one is selected.

#include "model/jtag_device.h"
#include "model/performance_fixture.h"

#include <cstddef>
#include <vector>

namespace qv::app {

struct ModelState {
    // The window starts on the built-in benchmark device, selected.
    ModelState() { devices.push_back(model::build_performance_fixture()); }

    // Never empty. Read through MainApp::selected_device, which clamps the index.
    std::vector<model::JtagDevice> devices;
    std::size_t selected_device_index = 0;
};

}  // namespace qv::app
