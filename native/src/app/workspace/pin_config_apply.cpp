/*
 * Carries stored pin settings over to the pins of a live device. Lookup tables are built from the
 * pins first, each setting is tried against them, and the set of matched indices then yields both
 * the returned counts and the pins that still need a place in the order. The tables and the set
 * hold indices into the pin vector, so pins must not be added, removed or moved before the
 * renumbering is done.
 */
#include "app/workspace/pin_config_apply.h"

#include "base/ascii_text.h"
#include "model/pin_lookup.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qv::app {
namespace {

using PinTable = std::map<std::string, std::size_t, std::less<>>;

// Later pins overwrite earlier ones, so the last pin with a key is the one found.
template <typename KeyOf>
PinTable pin_table(const std::vector<model::Pin>& pins, KeyOf key_of) {
    PinTable table;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        std::string key = key_of(pins[i]);
        // An empty key is left out, so a setting without an id cannot hit a pin without one and
        // falls through to the next table.
        if (!key.empty()) table[std::move(key)] = i;
    }
    return table;
}

std::optional<std::size_t> look_up(const PinTable& table, const std::string& key) {
    const auto found = table.find(key);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

}  // namespace

PinConfigOutcome apply_pin_config(model::JtagDevice& device, const formats::workspace::PinViewConfig& config) {
    PinConfigOutcome outcome;
    // Both id and name must be present and differ; a file with another id but the same name is not
    // flagged.
    outcome.other_device = !config.device_id.empty() && config.device_id != device.id && !config.device_name.empty() &&
                           config.device_name != device.name;

    const PinTable by_id = pin_table(device.pins, [](const model::Pin& p) { return p.id; });
    const PinTable by_number = pin_table(device.pins, [](const model::Pin& p) { return base::ascii_lower(p.number); });
    const PinTable by_name = pin_table(device.pins, [](const model::Pin& p) { return base::ascii_lower(p.name); });

    std::set<std::size_t> matched;
    for (const formats::workspace::PinViewSetting& setting : config.pins) {
        auto index = look_up(by_id, setting.pin_id);
        if (!index) index = look_up(by_number, base::ascii_lower(setting.pin_number));
        if (!index) index = look_up(by_name, base::ascii_lower(setting.pin_name));
        if (!index) continue;
        model::Pin& pin = device.pins[*index];
        pin.visible = setting.visible;
        pin.direction = setting.direction;
        pin.display_order = setting.display_order;
        pin.custom_name = setting.custom_name;
        // Two settings that hit the same pin count once here, and the later one's values stay.
        matched.insert(*index);
    }

    std::vector<std::size_t> unmatched;
    for (std::size_t i = 0; i < device.pins.size(); ++i) {
        if (!matched.contains(i)) unmatched.push_back(i);
    }
    // Stable, so unmatched pins with equal display orders keep their order in the device.
    std::stable_sort(unmatched.begin(), unmatched.end(), [&device](std::size_t a, std::size_t b) {
        return device.pins[a].display_order < device.pins[b].display_order;
    });
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    // Starts at the number of settings, not of matches: with 5 settings and 3 matched pins, the
    // first unmatched pin gets 5.
    std::uint64_t next = config.pins.size();
    for (std::size_t index : unmatched) {
        // Capped before narrowing, so a large number cannot wrap round to the front of the order.
        device.pins[index].display_order = static_cast<std::uint32_t>(std::min(next, kLargest));
        ++next;
    }
    model::normalize_display_order(device);

    outcome.matched = matched.size();
    // Settings that share a pin widen this gap too: 5 settings, one without a pin and two on the
    // same pin, give 3 matched and 2 missing.
    outcome.missing = config.pins.size() > matched.size() ? config.pins.size() - matched.size() : 0;
    return outcome;
}

}  // namespace qv::app
