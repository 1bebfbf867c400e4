#pragma once
// The selected device the capture reads, until the model has a controller of its own.

#include "model/jtag_device.h"

namespace qv::app {

class MainApp;

model::JtagDevice& selected_device(MainApp& app);
const model::JtagDevice& selected_device(const MainApp& app);

}  // namespace qv::app
