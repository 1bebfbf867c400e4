/*
 * Edits a Bus, a named and ordered group of device pins, on a private copy and hands the result
 * back as an action. Opening fills BusEditorState with a new Bus or a copy of a listed one, and
 * the add, remove and move steps change that copy alone. Saving checks it and, like deleting, only
 * returns an action; apply_bus_editor_action is what changes the list. An empty editing_index
 * marks a new Bus, otherwise it is a position in the full list, so that list must keep its order
 * between opening and applying.
 */
#include "app/pins/bus_editor.h"

#include "base/error_table.h"
#include "base/text_replace.h"
#include "base/unicode_text.h"
#include "model/bus_device.h"
#include "model/pin_lookup.h"
#include "model/saved_bus_resolution.h"

#include <algorithm>
#include <utility>

namespace qv::app {

using K = BusSaveError;
// bus_save_message indexes this table by the enum's value, so the rows must stay in the order of
// BusSaveError.
constexpr base::ErrorEntry<K> kSaveErrors[] = {
    {K::EmptyName, "bus_name_empty", "Enter a Bus name."},
    {K::TooFewPins, "bus_too_few_pins", "A Bus needs at least two pins."},
    {K::RangeMismatch, "bus_range_mismatch", "Index range [{msb}:{lsb}] is {width} bit, but {pins} pins are selected."},
    {K::MissingPin, "bus_pin_missing", "One or more Bus pins are not available in the current device."},
    {K::NameTaken, "bus_name_taken", "A Bus with this name already exists for the current device."},
};
// The argument's value is unused; its type picks this overload.
std::span<const base::ErrorEntry<K>> error_entries(K) { return base::ordered_entries(kSaveErrors); }

namespace {

bool named_by_any(const model::Pin& pin, std::span<const model::BusPinRef> members) {
    return std::any_of(members.begin(), members.end(), [&](const auto& ref) { return model::pin_ref_matches(ref, pin); });
}

// Zero when no Bus is being edited, which makes the row checks below refuse any selection.
std::size_t member_count(const BusEditorState& state) { return state.edited_bus ? state.edited_bus->pins.size() : 0; }

}  // namespace

// Each entry carries the position in the full list, not in the menu. If Buses 0 and 2 belong to
// the device, the second entry holds 2, which open_bus_for_edit can use directly.
std::vector<BusMenuEntry> edit_bus_entries(std::span<const model::BusGroup> buses, const model::JtagDevice& device) {
    std::vector<BusMenuEntry> entries;
    for (std::size_t i = 0; i < buses.size(); ++i)
        if (model::bus_belongs_to(buses[i], device)) entries.push_back({i, buses[i].name});
    return entries;
}

// Both selections and the message are cleared, so nothing from the Bus edited before carries over.
void open_new_bus(BusEditorState& state, const model::JtagDevice& device) {
    model::BusGroup bus;
    bus.device_id = device.id;
    bus.device_name = device.name;
    bus.collapse_member_rows = true;
    state.open = true;
    state.editing_index.reset();
    state.edited_bus = std::move(bus);
    state.selected_member.reset();
    state.selected_device_pin.reset();
    state.message.reset();
}

// The index is not checked and must be below buses.size(). The Bus is copied, so abandoning the
// edit leaves the list unchanged.
void open_bus_for_edit(BusEditorState& state, std::span<const model::BusGroup> buses, std::size_t index) {
    state.open = true;
    state.editing_index = index;
    state.edited_bus = buses[index];
    state.selected_member.reset();
    state.selected_device_pin.reset();
    state.message.reset();
}

std::optional<std::size_t> bus_editor_device_index(std::span<const model::JtagDevice> devices, const model::BusGroup& bus) {
    return model::owning_device_index(devices, bus);
}

std::string bus_pin_label(const model::Pin& pin) {
    constexpr std::string_view bar = "  |  ";
    std::string label = pin.number;
    label += bar;
    label += pin.port;
    label += bar;
    label += model::pin_direction_name(pin.direction);
    label += bar;
    label += pin.display_name();
    return label;
}

// A member the device lacks still gets its row, under its stored name, so row numbers keep
// matching member positions and it can be selected for removal.
std::string bus_member_row_text(std::size_t row, const model::BusPinRef& member, std::span<const model::Pin> pins) {
    const auto pin = model::find_pin_index(member, pins);
    const std::string label = pin ? bus_pin_label(pins[*pin]) : "Missing pin: " + member.pin_name;
    return "<" + std::to_string(row) + ">  " + label;
}

// The results are positions in device.pins, the same numbering selected_device_pin uses.
std::vector<std::size_t> addable_device_pins(const BusEditorState& state, const model::JtagDevice& device,
                                             std::span<const model::BusGroup> buses) {
    std::vector<std::size_t> out;
    for (std::size_t p = 0; p < device.pins.size(); ++p) {
        const model::Pin& pin = device.pins[p];
        if (!pin.visible || !model::direction_is_signal(pin.direction)) continue;
        if (state.edited_bus && named_by_any(pin, state.edited_bus->pins)) continue;
        bool held = false;
        for (std::size_t b = 0; b < buses.size() && !held; ++b) {
            // The stored version of the Bus being edited is skipped, so a pin just removed from
            // the copy is offered again. For a new Bus the empty editing_index equals no b, and
            // every Bus of this device counts.
            if (state.editing_index == b || !model::bus_belongs_to(buses[b], device)) continue;
            held = named_by_any(pin, buses[b].pins);
        }
        if (!held) out.push_back(p);
    }
    return out;
}

// The bound is tested against the list passed in, so a selection left from a longer pin list is
// refused.
bool can_add_pin(const BusEditorState& state, std::span<const model::Pin> pins) {
    return state.edited_bus && state.selected_device_pin && *state.selected_device_pin < pins.size();
}

bool can_remove_member(const BusEditorState& state) {
    return state.selected_member && *state.selected_member < member_count(state);
}

// can_remove_member comes first because it proves a selection exists before it is dereferenced.
bool can_move_member_up(const BusEditorState& state) { return can_remove_member(state) && *state.selected_member > 0; }

bool can_move_member_down(const BusEditorState& state) {
    // The last row has nowhere to go: with four members, rows 0 to 2 can move down.
    return can_remove_member(state) && *state.selected_member + 1 < member_count(state);
}

void add_selected_pin(BusEditorState& state, std::span<const model::Pin> pins) {
    if (!can_add_pin(state, pins)) return;
    model::BusGroup& bus = *state.edited_bus;
    // Tested before the pin is added, while the size still fits the old range. Three pins at [2:0]
    // become four at [3:0], but a range set by hand, such as [10:8], is kept. The signed 64-bit
    // comparison keeps a negative msb_index from turning into a large unsigned number.
    const bool range_follows = bus.pins.empty() || (static_cast<std::int64_t>(bus.msb_index) ==
                                                        static_cast<std::int64_t>(bus.pins.size()) - 1 &&
                                                    bus.lsb_index == 0);
    const model::Pin& pin = pins[*state.selected_device_pin];
    // Cleared only after the pin has been looked up through it; the added pin is no longer
    // addable.
    state.selected_device_pin.reset();
    bus.pins.push_back({pin.id, pin.number, pin.name});
    if (range_follows) {
        bus.msb_index = static_cast<std::int32_t>(bus.pins.size() - 1);
        bus.lsb_index = 0;
    }
}

// Unlike adding, removing always renumbers the range from zero: three pins at [10:8] become two at
// [1:0].
void remove_selected_member(BusEditorState& state) {
    if (!can_remove_member(state)) return;
    model::BusGroup& bus = *state.edited_bus;
    bus.pins.erase(bus.pins.begin() + static_cast<std::ptrdiff_t>(*state.selected_member));
    // After the erase the old index would name the next member or lie past the end.
    state.selected_member.reset();
    // The empty case is separate because size() - 1 would wrap around.
    bus.msb_index = bus.pins.empty() ? 0 : static_cast<std::int32_t>(bus.pins.size() - 1);
    bus.lsb_index = 0;
}

void move_selected_member_up(BusEditorState& state) {
    if (!can_move_member_up(state)) return;
    auto& pins = state.edited_bus->pins;
    std::swap(pins[*state.selected_member], pins[*state.selected_member - 1]);
    // The selection follows the pin, so repeated moves carry the same member. The index range is
    // not touched.
    --*state.selected_member;
}

void move_selected_member_down(BusEditorState& state) {
    if (!can_move_member_down(state)) return;
    auto& pins = state.edited_bus->pins;
    std::swap(pins[*state.selected_member], pins[*state.selected_member + 1]);
    ++*state.selected_member;
}

// Only the range sentence has placeholders; the others pass through unchanged. For [7:0] with six
// pins it reads "Index range [7:0] is 8 bit, but 6 pins are selected."
std::string bus_save_message(BusSaveError error, const model::BusGroup& bus) {
    std::string text(kSaveErrors[static_cast<std::size_t>(error)].sentence);
    base::replace_all(text, "{msb}", std::to_string(bus.msb_index));
    base::replace_all(text, "{lsb}", std::to_string(bus.lsb_index));
    base::replace_all(text, "{width}", std::to_string(model::bus_bit_width(bus)));
    base::replace_all(text, "{pins}", std::to_string(bus.pins.size()));
    return text;
}

// Returns the first rule broken, in the order below, so the user sees one problem at a time.
// Nothing is modified.
std::optional<BusSaveError> check_bus_for_save(const model::BusGroup& bus, std::optional<std::size_t> editing_index,
                                               const model::JtagDevice& device, std::span<const model::BusGroup> buses) {
    if (base::trim_unicode_space(bus.name).empty()) return BusSaveError::EmptyName;
    if (bus.pins.size() < 2) return BusSaveError::TooFewPins;
    if (model::bus_bit_width(bus) != bus.pins.size()) return BusSaveError::RangeMismatch;
    for (const auto& member : bus.pins)
        if (!model::find_pin_index(member, device.pins)) return BusSaveError::MissingPin;
    // The same key the loader uses, so that a Bus saved here is never dropped at load for its name.
    const std::string key = model::bus_name_key(bus.name);
    for (std::size_t b = 0; b < buses.size(); ++b) {
        // Its own stored entry is skipped so that saving under an unchanged name is no clash.
        // Buses of other devices may share the name.
        if (editing_index == b || !model::bus_belongs_to(buses[b], device)) continue;
        if (model::bus_name_key(buses[b].name) == key) return BusSaveError::NameTaken;
    }
    return std::nullopt;
}

// A failed check leaves its sentence in state.message and returns an empty action. The editor is
// not closed here in either case.
BusEditorAction save_bus(BusEditorState& state, const model::JtagDevice& device, std::span<const model::BusGroup> buses) {
    if (!state.edited_bus) return {};
    model::BusGroup& bus = *state.edited_bus;
    if (const auto error = check_bus_for_save(bus, state.editing_index, device, buses)) {
        state.message = bus_save_message(*error, bus);
        return {};
    }
    // Trimmed only once the check has passed, so a refused save leaves the name as typed.
    bus.name = std::string(base::trim_unicode_space(bus.name));
    BusEditorAction action;
    action.kind = state.editing_index ? BusEditorActionKind::SaveReplacing : BusEditorActionKind::SaveAsNew;
    action.bus = bus;
    // The 0 for a new Bus is a filler; SaveAsNew does not read the index.
    action.index = state.editing_index.value_or(0);
    return action;
}

// A Bus not yet in the list has nothing to delete, so the action stays empty.
BusEditorAction delete_bus(const BusEditorState& state) {
    if (!state.editing_index) return {};
    BusEditorAction action;
    action.kind = BusEditorActionKind::Delete;
    action.index = *state.editing_index;
    return action;
}

// Returns the line to show, or nothing when the list was not changed. Only the list in memory
// changes, hence the reminder to save the project.
std::optional<std::string> apply_bus_editor_action(std::vector<model::BusGroup>& buses, const BusEditorAction& action) {
    switch (action.kind) {
        case BusEditorActionKind::None:
            return std::nullopt;
        case BusEditorActionKind::SaveAsNew:
        case BusEditorActionKind::SaveReplacing:
            // If the index no longer exists, the edited Bus is appended instead of being lost.
            if (action.kind == BusEditorActionKind::SaveReplacing && action.index < buses.size()) {
                buses[action.index] = action.bus;
            } else {
                buses.push_back(action.bus);
            }
            return "Bus " + action.bus.name + " configured as " + std::to_string(action.bus.pins.size()) +
                   " bit; save the project to retain it.";
        case BusEditorActionKind::Delete: {
            if (action.index >= buses.size()) return std::nullopt;
            // Copied before the erase, which destroys or overwrites that element. Later Buses then
            // move down one place, so indexes held from before no longer fit.
            const std::string name = buses[action.index].name;
            buses.erase(buses.begin() + static_cast<std::ptrdiff_t>(action.index));
            return "Removed Bus " + name + "; save the project to retain this change.";
        }
    }
    return std::nullopt;
}

}  // namespace qv::app
