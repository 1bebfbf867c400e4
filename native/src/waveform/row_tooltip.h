#pragma once
// The text of the row details tooltip over the label column.

#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <string>

namespace qv::waveform {

// "DATA [7:0]\n8 member pins"; members are counted whether or not they name a pin.
std::string bus_row_tooltip(const model::BusGroup& bus);

// The pin's name, then the lines Pin, Port (when not empty), Type, Cell with its sampled kind
// and BSR cell (when known), their values starting in one column.
std::string pin_row_tooltip(const model::Pin& pin);

}  // namespace qv::waveform
