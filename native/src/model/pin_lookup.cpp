/*
 * Resolves saved pin references by id, number or name, and renumbers display orders without moving
 * pins in the list. Both reference functions share the three key tests below, so they agree on
 * what counts as a match.
 */
#include "model/pin_lookup.h"

#include "base/ascii_text.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>
#include <vector>

namespace qv::model {

namespace {

// An empty key matches nothing; otherwise a reference without an id would name any pin whose id is
// empty.
bool id_names(const BusPinRef& ref, const Pin& pin) { return !ref.pin_id.empty() && pin.id == ref.pin_id; }
bool number_names(const BusPinRef& ref, const Pin& pin) {
    return !ref.pin_number.empty() && base::equals_ascii_nocase(pin.number, ref.pin_number);
}
bool name_names(const BusPinRef& ref, const Pin& pin) {
    return !ref.pin_name.empty() && base::equals_ascii_nocase(pin.name, ref.pin_name);
}

}  // namespace

std::optional<std::size_t> find_pin_index(const BusPinRef& ref, std::span<const Pin> pins) {
    for (auto names : {id_names, number_names, name_names})
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (names(ref, pins[i])) return i;
    return std::nullopt;
}

bool pin_ref_matches(const BusPinRef& ref, const Pin& pin) {
    return id_names(ref, pin) || number_names(ref, pin) || name_names(ref, pin);
}

void normalize_display_order(JtagDevice& device) {
    auto& pins = device.pins;
    std::vector<std::size_t> order(pins.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::unordered_set<std::uint32_t> seen;
    seen.reserve(pins.size());
    bool distinct = true;
    // Once a duplicate is found, the && skips further inserts.
    for (const auto& p : pins) distinct = distinct && seen.insert(p.display_order).second;
    if (distinct)
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return pins[a].display_order < pins[b].display_order; });
    // Here order[rank] is a list index. Stored orders 10, 5, 7 sort to indexes 1, 2, 0, so the
    // pins get 2, 0, 1; with 5, 5, 7 the sort is skipped and they get 0, 1, 2.
    for (std::size_t rank = 0; rank < order.size(); ++rank)
        pins[order[rank]].display_order = static_cast<std::uint32_t>(rank);
}

}  // namespace qv::model
