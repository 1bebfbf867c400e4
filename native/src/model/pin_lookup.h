#pragma once
// Finding the pin a saved reference names, and making a device's display order dense.

#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <optional>
#include <span>

namespace qv::model {

// The first pin whose id equals pin_id exactly, else whose number equals pin_number ignoring
// ASCII case, else whose name equals pin_name ignoring ASCII case; an id match anywhere beats a
// number match earlier in the list. Custom names are never compared.
std::optional<std::size_t> find_pin_index(const BusPinRef& ref, std::span<const Pin> pins);

// True when any non-empty key of the reference names this pin (same comparisons as above).
bool pin_ref_matches(const BusPinRef& ref, const Pin& pin);

// Rewrites display_order as a permutation of 0..n-1: following the stored order when all stored
// values differ, else the list order. Changes nothing else.
void normalize_display_order(JtagDevice& device);

}  // namespace qv::model
