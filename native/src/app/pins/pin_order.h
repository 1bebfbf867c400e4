#pragma once
// The order rules every pin list shares: natural text order, the pin table's column sort with
// fixed pins last, the waveform order and moves within it, the pins a row action reaches, and
// the user's own pin names.

#include "model/jtag_device.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace qv::app {

// The pin table's sort column; WaveformOrder means no column: the list follows the waveform.
enum class PinSortColumn : std::uint8_t { Name = 0, Number = 1, Port = 2, Type = 3, WaveformOrder = 4 };

// Power, no-connect and ground pins: never waveform rows, always listed after the others.
bool is_fixed_pin(const model::Pin& pin);

// Compares digit runs by value (then more leading zeros after fewer) and other bytes with A-Z
// folded to a-z: PIN2 < pin10, a1 < a01 < a2, Data == data.
std::strong_ordering natural_order_cmp(std::string_view a, std::string_view b);

// True when row i sorts before row j under the column (not WaveformOrder) and direction; fixed
// pins come last and equal keys keep index order in both directions.
bool pin_row_order(std::span<const model::Pin> pins, PinSortColumn column, bool ascending, std::size_t i, std::size_t j);

// Stable sort of pin indices by the column; WaveformOrder sorts by the waveform order and
// ignores the direction.
void sort_pins_by_key(std::vector<std::size_t>& rows, std::span<const model::Pin> pins, PinSortColumn column, bool ascending);

// Every pin index ordered by (fixed pin, display_order, index).
std::vector<std::size_t> canonical_waveform_order(std::span<const model::Pin> pins);

// Moves the waveform-capable pins of `moving` before (or after) `target` in the waveform order,
// never past the last waveform-capable pin, and renumbers every pin's display_order densely.
// Does nothing when the target is invalid or moved itself, or nothing movable remains.
void move_pins_in_order(std::vector<model::Pin>& pins, std::span<const std::size_t> moving, std::size_t target, bool after);

// The pins a row action on `clicked` reaches: the selected pins below `pin_count`, ordered by
// (display_order, index), when the selection holds the clicked pin; else the clicked pin alone.
std::vector<std::size_t> selection_scope(const std::set<std::size_t>& selection, std::span<const model::Pin> pins,
                                         std::size_t pin_count, std::size_t clicked);

// Sets the user's name from an edited text (trimmed; empty or the pin's own name clears it).
// True when custom_name changed.
bool set_pin_display_name(model::Pin& pin, std::string_view text);

}  // namespace qv::app
