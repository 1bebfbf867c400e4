#pragma once
// The rules of a pin row's context menu in the Pins drawer's lists: how many pins its group
// entries act on, and how a choice becomes the drawer's pending pin action.

#include "app/pins/pin_drawer_actions.h"

#include <cstddef>
#include <optional>
#include <set>

namespace qv::app {

// The number of selected pins when the row's pin is among them, otherwise 1.
std::size_t menu_target_count(const std::set<std::size_t>& selected, std::size_t pin);

// A choice replaces the pending action with (the row's pin, the choice); no choice leaves an
// earlier pending action in place.
void record_menu_choice(std::optional<RowActionReport>& pending, std::size_t pin, const std::optional<PinRowAction>& chosen);

}  // namespace qv::app
