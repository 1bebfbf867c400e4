#pragma once
// Which device a Bus belongs to: its device_id when it has one, else its device_name. The
// bus editor, the waveform and the loader of saved Buses all ask through these.

#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace qv::model {

// True when device_id is set and equals the device's id, or device_id is empty and
// device_name is set and equals the device's name (both compared byte for byte).
bool bus_belongs_to(const BusGroup& bus, const JtagDevice& device);

// The first device the Bus belongs to.
std::optional<std::size_t> owning_device_index(std::span<const JtagDevice> devices, const BusGroup& bus);

// The Buses of one device, in list order (copies, for the waveform of that device).
std::vector<BusGroup> buses_of_device(std::span<const BusGroup> buses, const JtagDevice& device);

}  // namespace qv::model
