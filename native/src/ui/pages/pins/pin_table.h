#pragma once
// The pin table "native-pin-table" of the Pins drawer: eight columns, a sortable header and one
// row per listed pin. Rows change a pin's `visible` and `direction` in place and report every
// other gesture into the drawer's action record.

#include "app/pins/pin_drawer_actions.h"
#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace qv::ui::pages::pins {

// What every row of one frame reads: the pin-view state as it stood when the frame began.
struct PinRowContext {
    std::span<model::Pin> pins;
    const std::vector<std::size_t>& rows;  // the listed pins, in display order
    const std::set<std::size_t>& selection;
    std::optional<std::size_t> current_pin;
    std::optional<std::size_t> move_source;
    std::optional<std::size_t> drag_source;
    const std::vector<std::size_t>& drag_pins;
    const std::vector<bool>& sampled;
    const std::vector<std::uint64_t>& change_counts;
    app::PinDrawerActions& actions;
    bool changed = false;  // a row changed `visible` or `direction`
};

// The whole table, `height` points high (its body always fills it).
void pin_table(PinRowContext& context, app::PinSortColumn sort_column, bool sort_ascending, float height,
               const shell::UiFonts& fonts);

// One body row: the eight cells, then the row's part in a drag of rows.
void pin_table_row(std::size_t position, PinRowContext& context, const shell::UiFonts& fonts);

// The Name cell: selects, starts drags and opens the context menu.
void pin_name_cell(const model::Pin& pin, bool fixed, std::size_t pin_index, std::size_t drag_count, PinRowContext& context,
                   const shell::UiFonts& fonts);

// The modifier keys held now.
app::RowModifiers held_modifiers();

}  // namespace qv::ui::pages::pins
