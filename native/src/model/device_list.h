#pragma once
// Putting a freshly read device into the list of devices.

#include <cstddef>
#include <string>
#include <vector>

#include "model/jtag_device.h"

namespace qv::model {

// Puts `device` in place of the first listed device whose `key` (its id or its name) equals the
// new device's, or at the end when none does; returns where it went.
std::size_t put_device(std::vector<JtagDevice>& devices, JtagDevice device, std::string JtagDevice::*key);

}  // namespace qv::model
