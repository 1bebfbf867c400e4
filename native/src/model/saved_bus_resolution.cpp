/*
 * Checks saved buses one by one against the loaded devices and words a warning for the rejected
 * ones. The context gathers the pins and names of accepted buses per device, so the order of calls
 * matters: of two conflicting buses, the one resolved first wins. A rejected bus leaves the
 * context unchanged.
 */
#include "model/saved_bus_resolution.h"

#include "base/ascii_text.h"
#include "base/error_table.h"
#include "base/unicode_text.h"
#include "model/bus_device.h"
#include "model/pin_lookup.h"

namespace qv::model {

using K = BusRejection;
// Entries must stay in the order of the enum values, because bus_rejection_reason uses the value
// as an index.
constexpr base::ErrorEntry<K> kRejections[] = {
    {K::EmptyName, "bus_name_empty", "its name is empty"},
    {K::TooFewPins, "bus_too_few_pins", "it has fewer than two pins"},
    {K::WidthMismatch, "bus_width_mismatch", "its index range does not match its pin count"},
    {K::NoDevice, "bus_device_missing", "its device is not loaded"},
    {K::MissingPin, "bus_pin_missing", "a member pin is not on its device"},
    {K::PinTaken, "bus_pin_taken", "a member pin is listed twice or already in an earlier Bus"},
    {K::NameTaken, "bus_name_taken", "an earlier Bus of its device has the same name"},
};
std::span<const base::ErrorEntry<K>> error_entries(K) { return base::ordered_entries(kRejections); }

std::string_view bus_rejection_reason(BusRejection rejection) {
    return kRejections[static_cast<std::size_t>(rejection)].sentence;
}

// The two per-device lists take their size from the devices member, which must be initialised
// before them; the parameter has been moved from by then.
BusResolutionContext::BusResolutionContext(std::vector<JtagDevice> loaded)
    : devices(std::move(loaded)), held_pins(devices.size()), names(devices.size()) {}

std::string bus_name_key(std::string_view name) { return base::ascii_lower(base::trim_unicode_space(name)); }

std::optional<BusRejection> resolve_saved_bus_why(BusResolutionContext& context, const BusGroup& bus) {
    if (base::trim_unicode_space(bus.name).empty()) return BusRejection::EmptyName;
    if (bus.pins.size() < 2) return BusRejection::TooFewPins;
    if (bus_bit_width(bus) != bus.pins.size()) return BusRejection::WidthMismatch;
    const auto device = owning_device_index(context.devices, bus);
    if (!device) return BusRejection::NoDevice;

    // Pins gather here first, so a bus that fails halfway holds none of them.
    std::set<std::size_t> members;
    auto& held = context.held_pins[*device];
    for (const auto& ref : bus.pins) {
        const auto pin = find_pin_index(ref, context.devices[*device].pins);
        if (!pin) return BusRejection::MissingPin;
        // The first test catches two references that resolve to one pin, even through different
        // keys; the second catches a pin of an earlier accepted bus.
        if (!members.insert(*pin).second || held.contains(*pin)) return BusRejection::PinTaken;
    }
    // This check comes last because its insert changes the context: a bus rejected above must not
    // reserve its name. " Data" and "DATA" share the key "data" and collide.
    if (!context.names[*device].insert(bus_name_key(bus.name)).second) return BusRejection::NameTaken;
    held.insert(members.begin(), members.end());
    return std::nullopt;
}

// Success also records the bus, so asking again with the same bus and context gives false.
bool resolve_saved_bus(BusResolutionContext& context, const BusGroup& bus) {
    return !resolve_saved_bus_why(context, bus).has_value();
}

std::optional<std::string> dropped_buses_warning(std::span<const RejectedBus> rejected) {
    if (rejected.empty()) return std::nullopt;
    std::string text = rejected.size() == 1 ? "Dropped 1 saved Bus of the workspace: "
                                            : "Dropped " + std::to_string(rejected.size()) + " saved Buses of the workspace: ";
    for (std::size_t i = 0; i < rejected.size(); ++i) {
        if (i > 0) text += "; ";
        text += "\"" + rejected[i].name + "\" (" + std::string(bus_rejection_reason(rejected[i].why)) + ")";
    }
    return text + ".";
}

}  // namespace qv::model
