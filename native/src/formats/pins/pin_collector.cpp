/*
 * Gathers pairs and stated directions separately while the readers run, and joins them by name in
 * finish, so a direction may come before or after the pair it belongs to.
 */
#include "formats/pins/pin_collector.h"

namespace qv::formats::pins {

void PinCollector::add(std::string_view raw_name, std::string_view raw_pin) {
    std::string name = trim_token_delimiters(raw_name);
    std::string pin = trim_token_delimiters(raw_pin);
    if (name.empty() || pin.empty()) return;
    // (name, normalised pin) pairs already listed; NUL cannot occur in either text's key form.
    std::string key = name;
    // Without a separator, name "A" with pin "B1" and name "AB" with pin "1" would share a key.
    key += '\0';
    key += normalize_pin_number(pin);
    if (!seen_.insert(std::move(key)).second) return;
    // The pin keeps its first spelling: after "PIN_A1", a later "a1" for the same name is dropped.
    items_.push_back(PinAssignment{std::move(name), std::move(pin), std::nullopt, false});
}

void PinCollector::state_direction(const std::string& name, model::PinDirection direction) {
    directions_[name] = direction;
}

std::vector<PinAssignment> PinCollector::finish() && {
    for (PinAssignment& assignment : items_) {
        const auto stated = directions_.find(assignment.name);
        assignment.direction_from_file = stated != directions_.end();
        assignment.direction =
            assignment.direction_from_file ? std::optional(stated->second) : direction_from_name(assignment.name);
    }
    return std::move(items_);
}

}  // namespace qv::formats::pins
