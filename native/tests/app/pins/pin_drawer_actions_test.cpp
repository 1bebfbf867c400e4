// The Pins drawer's reducer: what each report does, and the fixed order in which one frame's
// reports are applied.
#include "app/pins/pin_drawer_actions.h"
#include "app/pins/pin_row_menu.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::app;
using model::PinDirection;

namespace {

// Five waveform-capable pins p0..p4 in list order, then the fixed pin VCC.
struct Drawer {
    // Reports name a pin by its index here. Moves and sorts change display_order only, so an index
    // stays good through a whole test.
    std::vector<model::Pin> pins;
    PinsState state;
    std::optional<std::size_t> trigger;
    // Starts out present, so that a test can see which actions drop the result and which keep it.
    std::optional<analysis::validation::WaveformValidation> validation = analysis::validation::WaveformValidation{};
    std::string status;
    bool panel_open = true;

    Drawer() {
        for (int i = 0; i < 5; ++i) {
            model::Pin p;
            p.id = "pin-" + std::to_string(i);
            p.name = "p" + std::to_string(i);
            // p3 is the only output, which gives the sort by type something to move.
            p.direction = i == 3 ? PinDirection::Output : PinDirection::Input;
            p.display_order = static_cast<std::uint32_t>(i);
            pins.push_back(p);
        }
        model::Pin vcc;
        vcc.name = "VCC";
        vcc.direction = PinDirection::Power;
        vcc.display_order = 5;
        pins.push_back(vcc);
    }

    // Leaving displayed_rows empty stands for all six rows being listed, so a test names rows only
    // when it wants a filter. The actions come in by value, so the caller can apply the same
    // object again.
    PinDrawerEffects apply(PinDrawerActions actions) {
        if (actions.displayed_rows.empty()) actions.displayed_rows = {0, 1, 2, 3, 4, 5};
        // The target refers to the fixture's own members, so each call goes on from what the one
        // before left behind.
        PinDrawerTarget target{{pins, trigger, validation, status, panel_open, false}, state};
        return apply_pin_drawer_actions(actions, target);
    }
    PinDrawerEffects click(std::size_t pin, RowModifiers modifiers = {}, std::vector<std::size_t> displayed = {}) {
        PinDrawerActions a;
        a.displayed_rows = std::move(displayed);
        a.clicked_row = RowClick{pin, modifiers};
        return apply(a);
    }
    PinDrawerEffects act(std::size_t pin, PinRowAction action) {
        PinDrawerActions a;
        a.row_action = RowActionReport{pin, action};
        return apply(a);
    }
    // Uses the plain names and not the display names, so a custom name does not change the
    // expected lists.
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (std::size_t i : canonical_waveform_order(pins)) names.push_back(pins[i].name);
        return names;
    }
};

// The second flag is Ctrl and the third is Shift.
constexpr RowModifiers kCtrl{false, true, false, false, false};
constexpr RowModifiers kShift{false, false, true, false, false};
constexpr RowModifiers kCtrlShift{false, true, true, false, false};
constexpr RowModifiers kAltOnly{true, false, false, true, false};

}  // namespace

TEST(PinDrawerSelection, PlainCtrlAndShiftClicks) {
    Drawer d;
    d.click(1);
    EXPECT_EQ(d.state.selected_pins, (std::set<std::size_t>{1}));
    // The range runs from the anchor set by the plain click to the clicked row, both ends
    // included: 1 to 3.
    d.click(3, kShift);
    EXPECT_EQ(d.state.selected_pins, (std::set<std::size_t>{1, 2, 3}));
    EXPECT_EQ(d.state.focused_pin, 3u);
    EXPECT_EQ(d.state.last_clicked_pin, 1u);  // the anchor stays
    d.click(0, kShift);                        // a new range replaces the old one
    EXPECT_EQ(d.state.selected_pins, (std::set<std::size_t>{0, 1}));
    // Ctrl adds p4 without dropping 0 and 1 and moves the anchor to it, whereas the Shift clicks
    // before left the anchor at 1.
    d.click(4, kCtrl);
    EXPECT_EQ(d.state.selected_pins, (std::set<std::size_t>{0, 1, 4}));
    EXPECT_EQ(d.state.last_clicked_pin, 4u);
    d.click(2, kCtrlShift);  // Ctrl keeps the selection while Shift adds the range from 4
    EXPECT_EQ(d.state.selected_pins, (std::set<std::size_t>{0, 1, 2, 3, 4}));
    d.click(2, kAltOnly);  // alt and mac_cmd do not count: a plain click
    EXPECT_EQ(d.state.selected_pins, (std::set<std::size_t>{2}));
}

TEST(PinDrawerSelection, CtrlDeselectingTheCurrentPinFallsBackToTheLastListedSelectedPin) {
    Drawer d;
    d.click(0);
    d.click(2, kCtrl);
    d.click(4, kCtrl);
    // The second Ctrl click on p4 takes it out again. p0 and p2 are left, both listed, and the
    // later of them gets the focus.
    d.click(4, kCtrl);
    EXPECT_EQ(d.state.focused_pin, 2u);
    // A selected pin that is not listed is not a fallback.
    d.click(2, kCtrl, {2, 3});
    EXPECT_EQ(d.state.selected_pins, (std::set<std::size_t>{0}));
    // Only p0 is still selected and it is not among the listed rows 2 and 3, so the focus is empty
    // rather than on a row the user cannot see.
    EXPECT_FALSE(d.state.focused_pin);
}

TEST(PinDrawerSelection, ShiftWithAnAnchorFilteredOutAndClicksOnUnlistedPins) {
    Drawer d;
    d.click(0);
    d.click(3, kShift, {2, 3, 4});  // anchor 0 is not listed: a plain click
    EXPECT_EQ(d.state.selected_pins, (std::set<std::size_t>{3}));
    d.click(1, {}, {2, 3, 4});      // not listed: ignored
    EXPECT_EQ(d.state.selected_pins, (std::set<std::size_t>{3}));
}

TEST(PinDrawerRowActions, ScopeVisibilityAndMessages) {
    Drawer d;
    // The fixed pin is part of the selection, so the action covers three pins but only two of them
    // can count for the waveform.
    d.state.selected_pins = {1, 2, 5};
    d.act(2, PinRowAction::set_visible(false));
    EXPECT_FALSE(d.pins[1].visible);
    EXPECT_FALSE(d.pins[2].visible);
    EXPECT_EQ(d.status, "Hid 2 pin(s) from the waveform");  // the fixed pin is not counted
    EXPECT_FALSE(d.validation);

    d.act(0, PinRowAction::of(PinRowActionKind::ShowOnly));  // not selected: the pin alone
    // The loop runs over VCC as well: showing only p0 turns the fixed pin off along with the other
    // four.
    for (std::size_t i = 0; i < d.pins.size(); ++i) EXPECT_EQ(d.pins[i].visible, i == 0) << i;
    EXPECT_EQ(d.status, "Waveform shows only 1 pin(s)");

    d.act(1, PinRowAction::set_visible(true));
    EXPECT_EQ(d.status, "Showing 2 pin(s) in the waveform");
}

TEST(PinDrawerRowActions, MovesTriggerCopyRenameAndRestore) {
    Drawer d;
    // Starts from a sorted column so that the move can be seen to switch the drawer back to the
    // waveform order.
    d.state.drawer.sort_column = PinSortColumn::Name;
    d.state.selected_pins = {2, 4};
    // The clicked pin is part of the selection, so p2 and p4 move as one block and keep their
    // order, p2 first.
    d.act(4, PinRowAction::of(PinRowActionKind::MoveToTop));
    EXPECT_EQ(d.order(), (std::vector<std::string>{"p2", "p4", "p0", "p1", "p3", "VCC"}));
    EXPECT_EQ(d.state.drawer.sort_column, PinSortColumn::WaveformOrder);
    // The bottom is the last place before the fixed pin, so VCC stays at the end.
    d.act(2, PinRowAction::of(PinRowActionKind::MoveToBottom));
    EXPECT_EQ(d.order(), (std::vector<std::string>{"p0", "p1", "p3", "p2", "p4", "VCC"}));

    // Put back so that the check after copy and trigger depends on those two actions alone.
    d.validation = analysis::validation::WaveformValidation{};
    d.pins[4].custom_name = "LED";
    const auto copied = d.act(2, PinRowAction::of(PinRowActionKind::CopyNames));
    // The names come in waveform order, one per line, and are the names the user sees: LED stands
    // for p4.
    EXPECT_EQ(copied.clipboard_text, "p2\nLED");
    EXPECT_EQ(d.status, "Copied 2 name(s)");
    // The fixed pin is not in the selection, so it is copied alone. It can be copied although it
    // cannot become the trigger below.
    const auto fixed_copy = d.act(5, PinRowAction::of(PinRowActionKind::CopyNames));
    EXPECT_EQ(fixed_copy.clipboard_text, "VCC");

    // Emptied first, so that a status which is still empty proves the refused trigger wrote no
    // message.
    d.status.clear();
    d.act(5, PinRowAction::of(PinRowActionKind::UseAsTrigger));
    EXPECT_FALSE(d.trigger);
    EXPECT_EQ(d.status, "");
    d.act(4, PinRowAction::of(PinRowActionKind::UseAsTrigger));
    EXPECT_EQ(d.trigger, 4u);
    EXPECT_EQ(d.status, "Trigger source: LED");
    EXPECT_TRUE(d.validation);  // copy and trigger keep the validation

    // This opens an edit that starts with the displayed name LED rather than p4, and asks for the
    // focus.
    d.act(4, PinRowAction::of(PinRowActionKind::Rename));
    ASSERT_TRUE(d.state.drawer.rename_pin);
    EXPECT_EQ(d.state.drawer.rename_pin->text, "LED");
    EXPECT_EQ(d.state.drawer.rename_pin->pin, 4u);
    EXPECT_TRUE(d.state.drawer.rename_pin->focus_pending);

    // Clears custom_name. A change of name drops the validation result, unlike copying and setting
    // the trigger.
    d.act(4, PinRowAction::of(PinRowActionKind::RestoreName));
    EXPECT_FALSE(d.pins[4].custom_name);
    EXPECT_EQ(d.status, "Restored the original name p4");
    EXPECT_FALSE(d.validation);
}

TEST(PinDrawerRowActions, MoveToTopOfTheFirstPinOrOfAFixedPin) {
    Drawer d;
    d.act(0, PinRowAction::of(PinRowActionKind::MoveToTop));
    EXPECT_EQ(d.order().front(), "p0");
    d.state.drawer.sort_column = PinSortColumn::Port;
    // A fixed pin does not move, yet the request still puts the drawer back into the waveform
    // order.
    d.act(5, PinRowAction::of(PinRowActionKind::MoveToTop));
    EXPECT_EQ(d.order(), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "VCC"}));
    EXPECT_EQ(d.state.drawer.sort_column, PinSortColumn::WaveformOrder);
}

TEST(PinDrawerBulk, HideOneAllAndNone) {
    Drawer d;
    // Makes VCC visible beforehand, so that hiding everything is seen to include the fixed pin.
    d.pins[5].visible = true;
    PinDrawerActions hide;
    hide.hide_request = 3;
    d.apply(hide);
    EXPECT_FALSE(d.pins[3].visible);
    EXPECT_EQ(d.status, "Hid p3 from the waveform; All lists every pin");

    PinDrawerActions none;
    // This request has three states: empty asks for nothing, false hides the pins and true shows
    // them. A false value therefore has to be told apart from a missing one.
    none.show_all_request = false;
    d.apply(none);
    for (const auto& p : d.pins) EXPECT_FALSE(p.visible);
    EXPECT_EQ(d.status, "All waveform pins hidden");
    PinDrawerActions all;
    all.show_all_request = true;
    d.apply(all);
    // Showing all brings back the five waveform pins only; VCC, hidden a moment ago, stays hidden
    // and is not in the count.
    for (const auto& p : d.pins) EXPECT_EQ(p.visible, p.name != "VCC");
    EXPECT_EQ(d.status, "Showing all 5 waveform-capable pins");
}

TEST(PinDrawerSort, HeaderClicksFlipAndRenumberTheWaveformOrder) {
    Drawer d;
    // The two names differ in case and in digit count: natural order puts B2 before b10 since 2 is
    // less than 10, while a plain byte comparison would reach the same order only by the capital
    // letter.
    d.pins[0].name = "b10";
    d.pins[1].name = "B2";
    PinDrawerActions a;
    a.clicked_sort_column = PinSortColumn::Name;
    d.apply(a);
    EXPECT_EQ(d.state.drawer.sort_column, PinSortColumn::Name);
    EXPECT_TRUE(d.state.drawer.sort_ascending);
    EXPECT_EQ(d.order(), (std::vector<std::string>{"B2", "b10", "p2", "p3", "p4", "VCC"}));
    EXPECT_EQ(d.status, "Waveform order follows Name (ascending)");
    // The same report again is a second click on the same column, which flips the direction. A
    // third click flips it back.
    d.apply(a);
    EXPECT_FALSE(d.state.drawer.sort_ascending);
    // Only the waveform pins are reversed; the fixed pin is last in both directions.
    EXPECT_EQ(d.order(), (std::vector<std::string>{"p4", "p3", "p2", "b10", "B2", "VCC"}));
    EXPECT_EQ(d.status, "Waveform order follows Name (descending)");
    d.apply(a);
    EXPECT_TRUE(d.state.drawer.sort_ascending);

    a.clicked_sort_column = PinSortColumn::Type;
    d.apply(a);  // equal types keep pin index order, not the previous order
    EXPECT_TRUE(d.state.drawer.sort_ascending);
    // The four inputs come first in index order 0, 1, 2, 4, and the output p3 follows them. The
    // name sort before had B2 ahead of b10, and nothing of that is left.
    EXPECT_EQ(d.order(), (std::vector<std::string>{"b10", "B2", "p2", "p4", "p3", "VCC"}));

    PinDrawerActions manual;
    // Going back to manual order changes the column only. The numbering the last sort wrote stays
    // as it is.
    manual.manual_order_requested = true;
    d.apply(manual);
    EXPECT_EQ(d.state.drawer.sort_column, PinSortColumn::WaveformOrder);
    EXPECT_EQ(d.order(), (std::vector<std::string>{"b10", "B2", "p2", "p4", "p3", "VCC"}));
}

TEST(PinDrawerDrag, StartDropAndReleaseWithoutATarget) {
    Drawer d;
    d.state.selected_pins = {0, 1};
    PinDrawerActions start;
    start.drag_started = 1;
    d.state.drawer.move_source = 3;
    // The dragged pin is part of the selection, so both selected pins go into drag_pins.
    d.apply(start);
    EXPECT_EQ(d.state.drawer.drag_source, 1u);
    EXPECT_EQ(d.state.drawer.drag_pins, (std::vector<std::size_t>{0, 1}));
    EXPECT_FALSE(d.state.drawer.move_source);  // a drag cancels a click-to-move

    PinDrawerActions drop;
    drop.pointer_released = true;
    drop.drop_target = RowDrop{3, true};
    d.apply(drop);
    // With p0 and p1 taken out, p2 p3 p4 VCC remain, and the block goes in behind p3.
    EXPECT_EQ(d.order(), (std::vector<std::string>{"p2", "p3", "p0", "p1", "p4", "VCC"}));
    EXPECT_FALSE(d.state.drawer.drag_source);
    EXPECT_TRUE(d.state.drawer.drag_pins.empty());

    d.apply(start);
    PinDrawerActions release;
    release.pointer_released = true;
    // A release without a target ends the drag and leaves the order alone.
    d.apply(release);
    EXPECT_FALSE(d.state.drawer.drag_source);
    EXPECT_EQ(d.order(), (std::vector<std::string>{"p2", "p3", "p0", "p1", "p4", "VCC"}));

    d.apply(start);  // a drop onto a dragged pin moves nothing
    // Row 0 is itself among the dragged pins 0 and 1, so there is no place outside the block to
    // move it to.
    drop.drop_target = RowDrop{0, false};
    d.apply(drop);
    EXPECT_EQ(d.order(), (std::vector<std::string>{"p2", "p3", "p0", "p1", "p4", "VCC"}));
}

TEST(PinDrawerClickToMove, SourceThenDestinationOrCancel) {
    Drawer d;
    PinDrawerActions first;
    // The first click only remembers p4 as the source. The next click names the destination.
    first.move_click = 4;
    d.apply(first);
    EXPECT_EQ(d.state.drawer.move_source, 4u);
    EXPECT_EQ(d.state.drawer.move_pins, (std::vector<std::size_t>{4}));
    PinDrawerActions second;
    second.move_click = 1;
    d.apply(second);
    // p4 lands in front of the clicked p1, and the source is forgotten so that the next click
    // starts a new move.
    EXPECT_EQ(d.order(), (std::vector<std::string>{"p0", "p4", "p1", "p2", "p3", "VCC"}));
    EXPECT_FALSE(d.state.drawer.move_source);

    d.apply(first);
    d.apply(first);  // the destination is the source: cancelled
    EXPECT_FALSE(d.state.drawer.move_source);
    EXPECT_EQ(d.order(), (std::vector<std::string>{"p0", "p4", "p1", "p2", "p3", "VCC"}));
}

TEST(PinDrawerOrder, OneFrameAppliesItsReportsInTheFixedOrder) {
    Drawer d;
    // In one frame: a plain click selects p2, the menu's "Hide" then acts on that new selection,
    // a sort click renumbers, and a click-to-move (applied after the sort) ends in manual order.
    d.state.drawer.move_source = 4;
    // Set directly, as if a click in an earlier frame had picked p4 as the source.
    d.state.drawer.move_pins = {4};
    PinDrawerActions a;
    a.clicked_row = RowClick{2, {}};
    a.row_action = RowActionReport{2, PinRowAction::set_visible(false)};
    a.clicked_sort_column = PinSortColumn::Name;
    a.move_click = 0;
    a.hide_panel_requested = true;
    a.save_requested = true;
    a.hovered_lane = 7;
    const auto effects = d.apply(a);
    EXPECT_EQ(d.state.selected_pins, (std::set<std::size_t>{2}));
    EXPECT_FALSE(d.pins[2].visible);
    // The sort by name gives p0 to p4 in order, then the move puts p4 in front of p0. With the two
    // steps swapped, the sort would undo the move and p4 would stand just before VCC.
    EXPECT_EQ(d.order(), (std::vector<std::string>{"p4", "p0", "p1", "p2", "p3", "VCC"}));
    EXPECT_EQ(d.state.drawer.sort_column, PinSortColumn::WaveformOrder);
    EXPECT_FALSE(d.panel_open);
    // The reducer does not save by itself; it hands the request back for the caller to carry out.
    EXPECT_TRUE(effects.save_recording);
    EXPECT_EQ(d.state.drawer.hovered_lane_row, 7u);
    // The sort's message was the last one written.
    EXPECT_EQ(d.status, "Waveform order follows Name (ascending)");
}

TEST(PinRowMenu, TargetsTheSelectionOnlyFromASelectedRow) {
    const std::set<std::size_t> three{1, 2, 4};
    EXPECT_EQ(menu_target_count(three, 2), 3u);
    // Row 3 is outside the selection, so its menu acts on that one pin and leaves the three
    // selected ones alone.
    EXPECT_EQ(menu_target_count(three, 3), 1u);
    EXPECT_EQ(menu_target_count({}, 0), 1u);
}

TEST(PinRowMenu, AChoiceReplacesThePendingActionAndNoChoiceKeepsIt) {
    std::optional<RowActionReport> pending;
    record_menu_choice(pending, 2, PinRowAction::of(PinRowActionKind::MoveToTop));
    ASSERT_TRUE(pending);
    record_menu_choice(pending, 4, std::nullopt);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->pin, 2u);
    EXPECT_EQ(pending->action.kind, PinRowActionKind::MoveToTop);
    record_menu_choice(pending, 3, PinRowAction::set_visible(false));
    EXPECT_EQ(pending->pin, 3u);
    EXPECT_EQ(pending->action, PinRowAction::set_visible(false));
}
