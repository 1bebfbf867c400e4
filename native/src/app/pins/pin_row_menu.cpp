/*
 * Keeps one pending slot for menu choices, so a later choice overwrites an earlier one, and sizes
 * the group entries.
 */
#include "app/pins/pin_row_menu.h"

namespace qv::app {

std::size_t menu_target_count(const std::set<std::size_t>& selected, std::size_t pin) {
    return selected.contains(pin) ? selected.size() : 1;
}

void record_menu_choice(std::optional<RowActionReport>& pending, std::size_t pin, const std::optional<PinRowAction>& chosen) {
    if (chosen) pending = RowActionReport{pin, *chosen};
}

}  // namespace qv::app
