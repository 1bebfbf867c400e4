/*
 * Drives the Bus editor's functions on a plain BusEditorState, without drawing a window: a test
 * opens a new or stored Bus, sets the selections a user would make, calls the button functions and
 * reads the edited copy back. Saving and deleting only return a BusEditorAction; the Bus list
 * changes once apply_bus_editor_action gets that action together with the list. A refused save
 * returns the kind None and leaves its reason in the state's message. The last two tests go
 * through MainApp, to check which device the editor works against and what the end of a frame does
 * with the window flag and the action.
 */
#include "app/main_app.h"
#include "app/pins/bus_editor.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::app {
namespace {

using model::BusGroup;
using model::JtagDevice;
using model::Pin;
using model::PinDirection;

// The default direction makes a signal pin, so power, ground and nc pins have to be asked for.
Pin pin(std::string id, std::string number, std::string name, PinDirection direction = PinDirection::Bidir) {
    Pin p;
    p.id = std::move(id);
    p.number = std::move(number);
    p.name = std::move(name);
    // Reads p.name and not the argument, which has been moved from by now. IO3 gives the port
    // PIO3.
    p.port = "P" + p.name;
    p.direction = direction;
    return p;
}

// Six signal pins p0..p5 (A0..A5, IO0..IO5), then a hidden pin and one power, ground and nc pin.
JtagDevice device(std::string id, std::string name) {
    JtagDevice d;
    d.id = std::move(id);
    d.name = std::move(name);
    // The position in d.pins and the digit in the id agree, so a test can use 3 both as an index
    // and as p3.
    for (int i = 0; i < 6; ++i) d.pins.push_back(pin("p" + std::to_string(i), "A" + std::to_string(i), "IO" + std::to_string(i)));
    d.pins.push_back(pin("hidden", "B0", "HID"));
    // This pin is Bidir like the six before it, so only the visible flag can keep it off the list
    // of addable pins.
    d.pins.back().visible = false;
    d.pins.push_back(pin("vcc", "B1", "VCC", PinDirection::Power));
    d.pins.push_back(pin("gnd", "B2", "GND", PinDirection::Gnd));
    d.pins.push_back(pin("nc", "B3", "NC", PinDirection::Nc));
    return d;
}

// The members are the digits of pin ids and are not checked against a device: 42 gives p42, which
// no device here has. The references carry the id alone, with number and name left empty.
BusGroup bus(std::string device_id, std::string name, std::vector<int> members) {
    BusGroup b;
    b.device_id = std::move(device_id);
    b.name = std::move(name);
    for (int m : members) b.pins.push_back({"p" + std::to_string(m), "", ""});
    // Gives a range as wide as the member list, relying on lsb_index starting at 0: three members
    // give [2:0]. The empty list is handled apart because size() is unsigned and 0 - 1 would wrap.
    b.msb_index = members.empty() ? 0 : static_cast<std::int32_t>(members.size() - 1);
    return b;
}

// Picks pin `p` in the device list and clicks "← Add".
void add(BusEditorState& state, const JtagDevice& d, std::size_t p) {
    // Has to be set for each add, because add_selected_pin clears the selection when it has added
    // the pin.
    state.selected_device_pin = p;
    add_selected_pin(state, d.pins);
}

// The most significant index comes first, as in [2:0]. A Bus must be open, since edited_bus is
// read without a check.
std::pair<std::int32_t, std::int32_t> range(const BusEditorState& state) {
    return {state.edited_bus->msb_index, state.edited_bus->lsb_index};
}

TEST(BusEditor, NewBusListsFreeVisibleSignalPinsOfItsDevice) {
    const JtagDevice fpga = device("dev-a", "FPGA");
    // Both devices use the same pin ids, so p2 and p3 would drop out of the list below if holders
    // were matched by pin id alone.
    const std::vector<BusGroup> buses = {bus("dev-a", "HELD", {0, 1}), bus("dev-b", "OTHER", {2, 3})};
    BusEditorState state;
    // Leftovers of an earlier edit. Opening a new Bus has to clear them, or index 4 would point
    // into an empty member list.
    state.selected_member = 4;
    state.message = "old";
    open_new_bus(state, fpga);
    // An assertion rather than an expectation, because the next lines dereference edited_bus.
    ASSERT_TRUE(state.open && state.edited_bus);
    EXPECT_EQ(state.edited_bus->device_id, "dev-a");
    EXPECT_EQ(state.edited_bus->device_name, "FPGA");
    EXPECT_TRUE(state.edited_bus->collapse_member_rows);
    EXPECT_FALSE(state.editing_index || state.selected_member || state.message);
    // p0 and p1 are held by HELD; a Bus of another device holds nothing here.
    EXPECT_EQ(addable_device_pins(state, fpga, buses), (std::vector<std::size_t>{2, 3, 4, 5}));

    // Editing HELD: its saved members are in the edited Bus, so still not listed.
    open_bus_for_edit(state, buses, 0);
    EXPECT_EQ(state.editing_index, 0u);
    EXPECT_EQ(addable_device_pins(state, fpga, buses), (std::vector<std::size_t>{2, 3, 4, 5}));
    // The entry pairs the index of the Bus with its name. OTHER belongs to dev-b and is left out
    // of the menu.
    EXPECT_EQ(edit_bus_entries(buses, fpga), (std::vector<BusMenuEntry>{{0, "HELD"}}));
}

// Without a range of the user's own, every add widens the range to [n-1:0]. Numbers set by the
// user survive an add, while a remove goes back to counting the members that are left.
TEST(BusEditor, RangeFollowsTheListUntilTheUserSetsOne) {
    const JtagDevice fpga = device("dev-a", "FPGA");
    BusEditorState state;
    open_new_bus(state, fpga);
    add(state, fpga, 0);
    EXPECT_EQ(range(state), std::make_pair(0, 0));
    add(state, fpga, 1);
    EXPECT_EQ(range(state), std::make_pair(1, 0));
    add(state, fpga, 2);
    EXPECT_EQ(range(state), std::make_pair(2, 0));
    EXPECT_FALSE(state.selected_device_pin);
    // The reference stores the pin's number and name beside its id. The stored name is what a row
    // can still show when the pin can no longer be found.
    EXPECT_EQ(state.edited_bus->pins.back(), (model::BusPinRef{"p2", "A2", "IO2"}));
    EXPECT_EQ(addable_device_pins(state, fpga, {}), (std::vector<std::size_t>{3, 4, 5}));

    // [7:5] is as wide as the three members but is not the [2:0] the list would give, so it counts
    // as set by the user.
    state.edited_bus->msb_index = 7;
    state.edited_bus->lsb_index = 5;
    add(state, fpga, 3);
    EXPECT_EQ(state.edited_bus->pins.size(), 4u);
    // Four members now stand under a range of 3 bits. The add leaves that mismatch alone;
    // check_bus_for_save is what reports it.
    EXPECT_EQ(range(state), std::make_pair(7, 5));
    state.selected_member = 1;
    remove_selected_member(state);
    EXPECT_FALSE(state.selected_member);
    // Removing one of four members replaces [7:5] with [2:0], so the user's numbers do not outlive
    // a remove.
    EXPECT_EQ(range(state), std::make_pair(2, 0));
    // Each remove clears the selection, so it is set again in every pass. Index 0 stays valid
    // until the third pass empties the list.
    for (int i = 0; i < 3; ++i) {
        state.selected_member = 0;
        remove_selected_member(state);
    }
    EXPECT_TRUE(state.edited_bus->pins.empty());
    // An empty list gives [0:0], not an upper index of -1.
    EXPECT_EQ(range(state), std::make_pair(0, 0));
}

// The can_ functions tell whether a button is enabled. The moves shift the selection together with
// the member, so that repeated clicks keep moving the same pin.
TEST(BusEditor, ButtonsNeedTheirSelectionAndMovesCarryIt) {
    const JtagDevice fpga = device("dev-a", "FPGA");
    BusEditorState state;
    open_new_bus(state, fpga);
    EXPECT_FALSE(can_add_pin(state, fpga.pins));
    state.selected_device_pin = fpga.pins.size();  // past the end: never used
    EXPECT_FALSE(can_add_pin(state, fpga.pins));
    // Called although can_add_pin says no: the function checks the index itself and adds nothing,
    // so it does not depend on the button being disabled.
    add_selected_pin(state, fpga.pins);
    EXPECT_TRUE(state.edited_bus->pins.empty());
    for (int p : {0, 1, 2}) add(state, fpga, p);

    // Three pins are in the list but none of them is selected, so all three member buttons are
    // off.
    EXPECT_FALSE(can_remove_member(state) || can_move_member_up(state) || can_move_member_down(state));
    state.selected_member = 0;
    EXPECT_FALSE(can_move_member_up(state));
    EXPECT_TRUE(can_move_member_down(state));
    // The list goes from p0 p1 p2 to p1 p0 p2, and the selection goes from 0 to 1 with p0.
    move_selected_member_down(state);
    EXPECT_EQ(state.selected_member, 1u);
    EXPECT_EQ(state.edited_bus->pins[1].pin_id, "p0");
    // Now p1 p2 p0 with index 2 selected. That is the last row, so a further move down is not
    // offered.
    move_selected_member_down(state);
    EXPECT_EQ(state.selected_member, 2u);
    EXPECT_FALSE(can_move_member_down(state));
    move_selected_member_up(state);
    EXPECT_EQ(state.selected_member, 1u);
    EXPECT_EQ(state.edited_bus->pins[0].pin_id, "p1");
    EXPECT_EQ(state.edited_bus->pins[1].pin_id, "p0");
    // Moves change which pin sits at which index but not how many there are, so three members
    // still give [2:0].
    EXPECT_EQ(range(state), std::make_pair(2, 0));
}

TEST(BusEditor, RowsShowNumberPortDirectionAndDisplayName) {
    JtagDevice fpga = device("dev-a", "FPGA");
    // These three values differ from the defaults IO3, PIO3 and A3, so the label shows which field
    // each column is read from.
    fpga.pins[3].custom_name = "SDA";
    fpga.pins[3].port = "PB3";
    fpga.pins[3].number = "A7";
    EXPECT_EQ(bus_pin_label(fpga.pins[3]), "A7  |  PB3  |  bidir  |  SDA");
    // The reference holds only an id, so number, port, direction and name come from the pin found
    // by that id. The prefix is the first argument and not the pin's index, hence <0> for pins[3].
    EXPECT_EQ(bus_member_row_text(0, {"p3", "", ""}, fpga.pins), "<0>  A7  |  PB3  |  bidir  |  SDA");
    // No pin has the id "gone", so the row falls back on the name stored in the reference. The
    // stored number Z9 is not shown.
    EXPECT_EQ(bus_member_row_text(2, {"gone", "Z9", "OLD_NAME"}, fpga.pins), "<2>  Missing pin: OLD_NAME");

    BusEditorState state;
    open_new_bus(state, fpga);
    add(state, fpga, 3);
    EXPECT_EQ(state.edited_bus->pins[0].pin_name, "IO3");  // the pin's name, never its custom name
}

// Each refused case breaks one rule and keeps the others, so its message tells which check
// answered.
TEST(BusEditor, SaveBusChecksInOrder) {
    // The widest range two 32-bit indexes can span: max32 - min32 + 1 is 4294967296, one more than
    // 32 bits can hold, so the width has to be worked out in a wider type.
    constexpr auto min32 = std::numeric_limits<std::int32_t>::min();
    constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
    const JtagDevice fpga = device("dev-a", "FPGA");
    // Stored names are compared by the same trimmed key the loader uses.
    const std::vector<BusGroup> buses = {bus("dev-a", " data ", {0, 1}), bus("dev-b", "ADDR", {0, 1}), bus("", "CTRL", {0, 1})};
    // Overwrites the fitting range that bus() sets, on a copy. The width does not depend on
    // direction: [0:1] counts as 2 bits just like [1:0] and is accepted.
    auto with = [](BusGroup b, std::int32_t msb, std::int32_t lsb) {
        b.msb_index = msb;
        b.lsb_index = lsb;
        return b;
    };
    // The editing index names the stored Bus that is being edited, so that it does not clash with
    // its own name; it is empty for a new Bus. An empty message means the Bus is accepted.
    struct Case {
        const char* what;
        BusGroup bus;
        std::optional<std::size_t> editing;
        std::optional<std::string> message;
    } cases[] = {
        {"blank name", bus("dev-a", " \t", {2, 3}), {}, "Enter a Bus name."},
        {"one pin", bus("dev-a", "B", {2}), {}, "A Bus needs at least two pins."},
        {"range too wide", with(bus("dev-a", "B", {2, 3}), 7, 0), {}, "Index range [7:0] is 8 bit, but 2 pins are selected."},
        {"whole i32 range", with(bus("dev-a", "B", {2, 3}), max32, min32), {},
         "Index range [2147483647:-2147483648] is 4294967296 bit, but 2 pins are selected."},
        {"upward range", with(bus("dev-a", "B", {2, 3}), 0, 1), {}, std::nullopt},
        {"missing pin", bus("dev-a", "B", {2, 42}), {}, "One or more Bus pins are not available in the current device."},
        {"name of another Bus", bus("dev-a", "DATA", {2, 3}), {}, "A Bus with this name already exists for the current device."},
        {"own name in another case", bus("dev-a", "Data", {2, 3}), 0u, std::nullopt},
        {"same name on another device", bus("dev-a", "addr", {2, 3}), {}, std::nullopt},
        {"device by name only", bus("dev-a", "ctrl", {2, 3}), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto error = check_bus_for_save(c.bus, c.editing, fpga, buses);
        // The text is built from the error and the Bus together, because the range message quotes
        // the indexes and the number of pins.
        EXPECT_EQ(error ? std::optional(bus_save_message(*error, c.bus)) : std::nullopt, c.message) << c.what;
    }
}

TEST(BusEditor, SaveAndDeleteChangeTheListAndSayWhat) {
    const JtagDevice fpga = device("dev-a", "FPGA");
    std::vector<BusGroup> buses = {bus("dev-a", "DATA", {0, 1})};
    BusEditorState state;
    open_new_bus(state, fpga);
    // The spaces are there to be trimmed: the action further down carries ADDR, and the name check
    // works on the trimmed name too.
    state.edited_bus->name = "  ADDR ";
    add(state, fpga, 2);
    // One pin is too few, so the save is refused. The edited Bus survives the refusal, and the
    // next two adds go on from that one pin.
    EXPECT_EQ(save_bus(state, fpga, buses).kind, BusEditorActionKind::None);
    EXPECT_EQ(state.message, "A Bus needs at least two pins.");
    add(state, fpga, 3);
    add(state, fpga, 4);
    const BusEditorAction saved = save_bus(state, fpga, buses);
    ASSERT_EQ(saved.kind, BusEditorActionKind::SaveAsNew);
    EXPECT_EQ(saved.bus.name, "ADDR");
    EXPECT_EQ(apply_bus_editor_action(buses, saved), "Bus ADDR configured as 3 bit; save the project to retain it.");
    // The new Bus goes to the end, so DATA keeps index 0, which is opened for editing below.
    ASSERT_EQ(buses.size(), 2u);
    EXPECT_EQ(buses[1].pins.size(), 3u);

    // Opening a stored Bus sets editing_index, and that is what turns the next save into
    // SaveReplacing instead of SaveAsNew.
    open_bus_for_edit(state, buses, 0);
    state.edited_bus->name = "D";
    const BusEditorAction replaced = save_bus(state, fpga, buses);
    ASSERT_EQ(replaced.kind, BusEditorActionKind::SaveReplacing);
    EXPECT_EQ(apply_bus_editor_action(buses, replaced), "Bus D configured as 2 bit; save the project to retain it.");
    EXPECT_EQ(buses[0].name, "D");

    BusEditorAction stale = replaced;
    stale.index = 9;  // the list changed meanwhile: the Bus is added instead
    EXPECT_TRUE(apply_bus_editor_action(buses, stale));
    EXPECT_EQ(buses.size(), 3u);

    EXPECT_EQ(delete_bus(BusEditorState{}).kind, BusEditorActionKind::None);  // a new Bus has no Delete
    // Saving did not close the editor, so the state still refers to index 0 and the delete takes
    // the Bus there. Three Buses become two.
    const BusEditorAction removed = delete_bus(state);
    EXPECT_EQ(apply_bus_editor_action(buses, removed), "Removed Bus D; save the project to retain this change.");
    EXPECT_EQ(buses.size(), 2u);
    // Unlike a save, a delete with an index past the end has nothing to fall back on: it changes
    // nothing and returns no message.
    BusEditorAction past_end = removed;
    past_end.index = 5;
    EXPECT_EQ(apply_bus_editor_action(buses, past_end), std::nullopt);
    EXPECT_EQ(buses.size(), 2u);
}

// A Bus opened for device A stays A's when B is selected: its lists and checks use A's pins.
TEST(BusEditor, TheEditorWorksAgainstTheBusOwnDevice) {
    MainApp app = MainApp::create(StartupInputs{});
    app.model().devices() = {device("dev-a", "FPGA"), device("dev-b", "CPLD")};
    // The devices now differ in one id: "b-only" exists on the CPLD alone, while p1 to p5 exist on
    // both.
    app.model().devices()[1].pins[0].id = "b-only";
    app.model().set_selected_index(0);
    auto& editor = app.pins().bus_editor();
    // Opened while index 0 is selected, so the Bus belongs to dev-a. The selection has to change
    // after this call for the test to mean anything.
    open_new_bus(editor, app.model().selected_device());
    app.model().set_selected_index(1);
    EXPECT_EQ(app.pins().bus_editor_device(app.model().devices()).id, "dev-a");

    // B's pin "b-only" is not a pin of A: a Bus holding it cannot be saved for A.
    editor.edited_bus->name = "MIX";
    // Both ids exist on the selected CPLD, so a check against the selected device would find them.
    // Only a look at the FPGA's pins misses "b-only".
    editor.edited_bus->pins = {{"b-only", "", ""}, {"p1", "", ""}};
    // The pins were assigned directly and not through add_selected_pin, so the range has to be set
    // by hand. [1:0] fits two pins and keeps the width check from answering instead.
    editor.edited_bus->msb_index = 1;
    EXPECT_EQ(save_bus(editor, app.pins().bus_editor_device(app.model().devices()), app.pins().state().bus_groups).kind, BusEditorActionKind::None);
    EXPECT_EQ(editor.message, "One or more Bus pins are not available in the current device.");

    // A Bus whose device is gone lists nothing and cannot be saved.
    editor.edited_bus->device_id = "dev-gone";
    // The lookup gives a device without pins here and does not fall back on the selected one.
    EXPECT_TRUE(app.pins().bus_editor_device(app.model().devices()).pins.empty());
}

TEST(BusEditor, TheFrameKeepsTheWindowFlagAndAppliesTheResult) {
    MainApp app = MainApp::create(StartupInputs{});
    auto& editor = app.pins().bus_editor();
    open_new_bus(editor, app.model().selected_device());
    // Later counts are taken relative to this, so entries written during startup do not matter.
    const auto log_size = app.services().activity().activity_log.entries.size();

    app.pins().finish_bus_editor(false, {}, false);  // the title-bar close only hides the window
    EXPECT_FALSE(editor.open);
    // Closing by the title bar keeps the edited Bus, whereas Cancel and a finished save drop it.
    EXPECT_TRUE(editor.edited_bus);

    editor.open = true;
    // Filled by hand rather than by save_bus, so the test does not depend on which pins the
    // startup device has.
    BusEditorAction save;
    save.kind = BusEditorActionKind::SaveAsNew;
    save.bus = bus(app.model().selected_device().id, "DATA", {0, 1});
    // The window flag is still true here; it is the applied action that closes the editor and
    // clears its state.
    app.pins().finish_bus_editor(true, save, false);
    EXPECT_FALSE(editor.open || editor.edited_bus || editor.message);
    ASSERT_EQ(app.pins().state().bus_groups.size(), 1u);
    ASSERT_EQ(app.services().activity().activity_log.entries.size(), log_size + 1);
    EXPECT_EQ(app.services().activity().activity_log.entries.back().level, activity::LogLevel::Success);

    open_new_bus(editor, app.model().selected_device());
    app.pins().finish_bus_editor(true, {}, true);  // Cancel
    EXPECT_FALSE(editor.open || editor.edited_bus);
    // Cancel writes no log entry, so the count is still one above the start.
    EXPECT_EQ(app.services().activity().activity_log.entries.size(), log_size + 1);
}

}  // namespace
}  // namespace qv::app
