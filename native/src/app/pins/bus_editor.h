#pragma once
// The bus editor's rules, apart from drawing: opening it from the Bus menu, the two lists, the
// transfer and move buttons, Save Bus with its checks, and what a save or delete makes of the
// Bus list. The editor works against the device its Bus belongs to (found among the loaded
// devices), never against whichever device happens to be selected, so a Bus can only ever hold
// pins of its own device.

#include "app/pins/bus_editor_state.h"
#include "base/coded_error.h"
#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::app {

// One "Edit Bus" entry of the Bus menu: the Bus's place in the list and its name.
struct BusMenuEntry {
    std::size_t index = 0;
    std::string name;

    friend bool operator==(const BusMenuEntry&, const BusMenuEntry&) = default;
};

// The Buses of the device, in list order.
std::vector<BusMenuEntry> edit_bus_entries(std::span<const model::BusGroup> buses, const model::JtagDevice& device);

// "New Bus…": an empty Bus of the device, range 0:0, member rows collapsed.
void open_new_bus(BusEditorState& state, const model::JtagDevice& device);
// An "Edit Bus" entry: a copy of the Bus at `index` (which must be inside the list).
void open_bus_for_edit(BusEditorState& state, std::span<const model::BusGroup> buses, std::size_t index);

// The device the edited Bus belongs to; none when no loaded device is its own.
std::optional<std::size_t> bus_editor_device_index(std::span<const model::JtagDevice> devices, const model::BusGroup& bus);

// "A7  |  PB3  |  bidir  |  SDA": number, port, direction name and display name.
std::string bus_pin_label(const model::Pin& pin);
// "<0>  " and the member's pin label, or "Missing pin: " and its saved name.
std::string bus_member_row_text(std::size_t row, const model::BusPinRef& member, std::span<const model::Pin> pins);

// Pins that can still be added, in pin order: visible, of an I/O direction, named by no member
// of the edited Bus nor of another Bus of the device (the Bus being edited left out).
std::vector<std::size_t> addable_device_pins(const BusEditorState& state, const model::JtagDevice& device,
                                             std::span<const model::BusGroup> buses);

// The transfer and move buttons: each is enabled only while the selection it needs is there.
bool can_add_pin(const BusEditorState& state, std::span<const model::Pin> pins);
bool can_remove_member(const BusEditorState& state);
bool can_move_member_up(const BusEditorState& state);
bool can_move_member_down(const BusEditorState& state);
// "← Add": appends the selected pin at the LSB end; the range follows the list when it did.
void add_selected_pin(BusEditorState& state, std::span<const model::Pin> pins);
// "Remove →": drops the selected member; the range becomes count-1 : 0.
void remove_selected_member(BusEditorState& state);
void move_selected_member_up(BusEditorState& state);
void move_selected_member_down(BusEditorState& state);

// Why Save Bus refused, in the order the checks run.
enum class BusSaveError : std::uint8_t { EmptyName, TooFewPins, RangeMismatch, MissingPin, NameTaken };
std::span<const base::ErrorEntry<BusSaveError>> error_entries(BusSaveError);
// The sentence shown under the lists; the range sentence carries the Bus's numbers.
std::string bus_save_message(BusSaveError error, const model::BusGroup& bus);

// Save Bus's checks of the edited Bus against its device and the other Buses of that device.
std::optional<BusSaveError> check_bus_for_save(const model::BusGroup& bus, std::optional<std::size_t> editing_index,
                                               const model::JtagDevice& device, std::span<const model::BusGroup> buses);

enum class BusEditorActionKind : std::uint8_t { None, SaveAsNew, SaveReplacing, Delete };

// One frame's result of the window; `index` is the edited Bus's place for a replace or delete.
struct BusEditorAction {
    BusEditorActionKind kind = BusEditorActionKind::None;
    model::BusGroup bus;
    std::size_t index = 0;
};

// "Save Bus": the action with the trimmed name, or none with `message` set.
BusEditorAction save_bus(BusEditorState& state, const model::JtagDevice& device, std::span<const model::BusGroup> buses);
// "Delete Bus" (only while an existing Bus is edited).
BusEditorAction delete_bus(const BusEditorState& state);

// Applies the action to the Bus list; the activity-log line when something changed.
std::optional<std::string> apply_bus_editor_action(std::vector<model::BusGroup>& buses, const BusEditorAction& action);

}  // namespace qv::app
