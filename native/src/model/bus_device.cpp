/*
 * Matches Buses to devices, in either direction, through one shared test.
 */
#include "model/bus_device.h"

namespace qv::model {

bool bus_belongs_to(const BusGroup& bus, const JtagDevice& device) {
    // A set id decides alone: when it differs, an equal name does not rescue the match.
    if (!bus.device_id.empty()) return device.id == bus.device_id;
    return !bus.device_name.empty() && device.name == bus.device_name;
}

std::optional<std::size_t> owning_device_index(std::span<const JtagDevice> devices, const BusGroup& bus) {
    for (std::size_t d = 0; d < devices.size(); ++d)
        if (bus_belongs_to(bus, devices[d])) return d;
    return std::nullopt;
}

std::vector<BusGroup> buses_of_device(std::span<const BusGroup> buses, const JtagDevice& device) {
    std::vector<BusGroup> out;
    // Devices with equal keys each get the Bus here, while the owner lookup stops at the first.
    for (const auto& bus : buses)
        if (bus_belongs_to(bus, device)) out.push_back(bus);
    return out;
}

}  // namespace qv::model
