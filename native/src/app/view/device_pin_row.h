#pragma once
// The cells of one row of the Chip page's pin table, shown when the package has no ball grid.

#include "app/view/package_ball.h"
#include "model/jtag_device.h"

#include <string>

namespace qv::app::view {

struct DevicePinRow {
    std::string name;    // display name
    std::string number;  // as stored; "—" when blank
    std::string port;    // as stored
    std::string type;    // direction name, in its role colour
    Rgba type_colour;
    std::string state;   // level letter, "--" before sampling; never the driver
};
DevicePinRow device_pin_row(const model::Pin& pin, bool sampled);

}  // namespace qv::app::view
