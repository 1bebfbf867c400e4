#include "model/saved_bus_resolution.h"

#include "base/ascii_text.h"
#include "base/unicode_text.h"
#include "model/pin_lookup.h"

#include <optional>

namespace qv::model {

namespace {

std::optional<std::size_t> owning_device(const std::vector<JtagDevice>& devices, const BusGroup& bus) {
    for (std::size_t d = 0; d < devices.size(); ++d) {
        if (!bus.device_id.empty() && devices[d].id == bus.device_id) return d;
        if (bus.device_id.empty() && !bus.device_name.empty() && devices[d].name == bus.device_name) return d;
    }
    return std::nullopt;
}

}  // namespace

BusResolutionContext::BusResolutionContext(std::vector<JtagDevice> loaded)
    : devices(std::move(loaded)), held_pins(devices.size()), names(devices.size()) {}

std::string bus_name_key(std::string_view name) { return base::ascii_lower(base::trim_unicode_space(name)); }

bool resolve_saved_bus(BusResolutionContext& context, const BusGroup& bus) {
    if (base::trim_unicode_space(bus.name).empty()) return false;
    if (bus.pins.size() < 2) return false;
    if (bus_bit_width(bus) != bus.pins.size()) return false;
    const auto device = owning_device(context.devices, bus);
    if (!device) return false;

    std::set<std::size_t> members;
    auto& held = context.held_pins[*device];
    for (const auto& ref : bus.pins) {
        const auto pin = find_pin_index(ref, context.devices[*device].pins);
        if (!pin) return false;
        if (!members.insert(*pin).second || held.contains(*pin)) return false;
    }
    if (!context.names[*device].insert(bus_name_key(bus.name)).second) return false;
    held.insert(members.begin(), members.end());
    return true;
}

}  // namespace qv::model
