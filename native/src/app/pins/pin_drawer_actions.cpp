/*
 * Applies one frame's recorded drawer input to the pins, the selection and the drawer's state.
 * Hide and show requests come first, then the row click, so that a row action already sees the
 * selection the click made. Dragging and click-to-move both end in one pending move, which is
 * carried out after sorting. Changes to visibility or order also clear waveform_validation.
 * Clipboard text and the save request are handed back to the caller as effects.
 */
#include "app/pins/pin_drawer_actions.h"

#include "i18n/translate.h"

#include <algorithm>

namespace qv::app {
namespace {

using i18n::translate;
using i18n::translate_fill;

// A reorder settled while the input is read but carried out later, once a sort click has rewritten
// display_order.
struct PendingMove {
    std::vector<std::size_t> pins;
    std::size_t target = 0;
    bool after = false;
};

bool contains(const std::vector<std::size_t>& list, std::size_t pin) {
    return std::find(list.begin(), list.end(), pin) != list.end();
}

void set_status(PinDrawerTarget& t, std::string text) { t.status_text = std::move(text); }

// Hides this one pin whatever is selected, unlike the SetVisible row action, which covers the
// scope.
void apply_hide_request(std::size_t pin, PinDrawerTarget& t) {
    if (pin >= t.pins.size()) return;
    t.pins[pin].visible = false;
    t.waveform_validation.reset();
    set_status(t, translate_fill(t.chinese, "Hid {name} from the waveform; All lists every pin", {{"name", t.pins[pin].display_name()}}));
}

// Fixed pins end up hidden even when showing all, and the count in the message leaves them out.
void apply_show_all(bool show, PinDrawerTarget& t) {
    std::size_t visible = 0;
    for (auto& pin : t.pins) {
        pin.visible = show && !is_fixed_pin(pin);
        visible += pin.visible ? 1 : 0;
    }
    t.waveform_validation.reset();
    set_status(t, show ? translate_fill(t.chinese, "Showing all {visible_count} waveform-capable pins", {{"visible_count", visible}})
                       : std::string(translate(t.chinese, "All waveform pins hidden")));
}

// Works with places in the displayed list rather than pin indices, so a shift range covers the
// rows the user sees. With rows 4, 1, 7, 2, the anchor on 1 and a shift-click on 2, pins 1, 7 and
// 2 are selected. A click on a pin that is not displayed changes nothing.
void apply_click(const RowClick& click, const std::vector<std::size_t>& displayed, PinsState& s) {
    const auto position = [&](std::size_t pin) {
        return static_cast<std::size_t>(std::find(displayed.begin(), displayed.end(), pin) - displayed.begin());
    };
    const std::size_t at = position(click.pin);
    if (at == displayed.size()) return;
    const bool toggle = click.modifiers.ctrl || click.modifiers.command;
    // Without a displayed anchor, shift is ignored and the click counts as a toggle or a plain
    // click. The range leaves last_clicked_pin alone, so the next shift-click stretches from the
    // same anchor.
    if (click.modifiers.shift && s.last_clicked_pin && position(*s.last_clicked_pin) < displayed.size()) {
        if (!toggle) s.selected_pins.clear();
        const std::size_t anchor = position(*s.last_clicked_pin);
        for (std::size_t k = std::min(anchor, at); k <= std::max(anchor, at); ++k) s.selected_pins.insert(displayed[k]);
        s.focused_pin = click.pin;
        return;
    }
    if (toggle) {
        if (s.selected_pins.insert(click.pin).second) {
            s.focused_pin = click.pin;
        } else {
            s.selected_pins.erase(click.pin);
            if (s.focused_pin == click.pin) {
                s.focused_pin.reset();
                // Focus passes to the lowest displayed row still selected, and stays empty when no
                // selected pin is displayed.
                for (auto it = displayed.rbegin(); it != displayed.rend(); ++it) {
                    if (s.selected_pins.contains(*it)) {
                        s.focused_pin = *it;
                        break;
                    }
                }
            }
        }
        s.last_clicked_pin = click.pin;
        return;
    }
    s.selected_pins = {click.pin};
    s.focused_pin = click.pin;
    s.last_clicked_pin = click.pin;
}

// The scope's waveform-capable pins ordered by (display_order, index).
std::vector<std::size_t> capable_scope(std::size_t clicked, PinDrawerTarget& t) {
    // The result is empty when the scope holds only fixed pins.
    auto scope = selection_scope(t.state.selected_pins, t.pins, t.pins.size(), clicked);
    std::erase_if(scope, [&](std::size_t pin) { return is_fixed_pin(t.pins[pin]); });
    return scope;
}

// The target is the first or last capable pin outside the scope, since a moving pin cannot be its
// own target. In the order A, B, C, D with C in the scope, top puts C before A and bottom puts it
// after D. When no other capable pin is left, the order stands.
void move_to_end(const std::vector<std::size_t>& scope, bool top, PinDrawerTarget& t) {
    std::vector<std::size_t> others;
    for (std::size_t pin : canonical_waveform_order(t.pins)) {
        if (!is_fixed_pin(t.pins[pin]) && !contains(scope, pin)) others.push_back(pin);
    }
    if (others.empty()) return;
    move_pins_in_order(t.pins, scope, top ? others.front() : others.back(), !top);
    t.state.drawer.sort_column = PinSortColumn::WaveformOrder;
}

// Rename, UseAsTrigger and RestoreName act on the clicked pin alone, the other kinds on the
// capable scope. clears_validation starts out true, so a kind that should keep the validation has
// to say so in its case.
void apply_row_action(const RowActionReport& report, PinDrawerTarget& t, PinDrawerEffects& effects) {
    if (report.pin >= t.pins.size()) return;
    const std::size_t clicked = report.pin;
    const auto scope = capable_scope(clicked, t);
    const std::string clicked_name = t.pins[clicked].display_name();
    bool clears_validation = true;
    switch (report.action.kind) {
        case PinRowActionKind::Rename:
            t.state.drawer.rename_pin = RenamePinRequest{clicked_name, clicked, true};
            clears_validation = false;
            break;
        case PinRowActionKind::SetVisible:
            for (std::size_t pin : scope) t.pins[pin].visible = report.action.visible;
            set_status(t, translate_fill(t.chinese,
                                         report.action.visible ? "Showing {count} pin(s) in the waveform" : "Hid {count} pin(s) from the waveform",
                                         {{"count", scope.size()}}));
            break;
        case PinRowActionKind::ShowOnly:
            // Writes every pin, so those outside the scope are hidden, fixed ones included; an
            // empty scope hides them all.
            for (std::size_t pin = 0; pin < t.pins.size(); ++pin) t.pins[pin].visible = contains(scope, pin);
            set_status(t, translate_fill(t.chinese, "Waveform shows only {count} pin(s)", {{"count", scope.size()}}));
            break;
        case PinRowActionKind::MoveToTop:
        case PinRowActionKind::MoveToBottom:
            move_to_end(scope, report.action.kind == PinRowActionKind::MoveToTop, t);
            break;
        case PinRowActionKind::UseAsTrigger:
            clears_validation = false;
            if (is_fixed_pin(t.pins[clicked])) break;
            t.trigger_pin = clicked;
            set_status(t, translate_fill(t.chinese, "Trigger source: {clicked_name}", {{"clicked_name", clicked_name}}));
            break;
        case PinRowActionKind::CopyNames: {
            clears_validation = false;
            // With no capable pin in the scope the clicked pin's name is copied instead, and the
            // message counts 1.
            std::string text = scope.empty() ? clicked_name : std::string();
            for (std::size_t k = 0; k < scope.size(); ++k) {
                if (k > 0) text += '\n';
                text += t.pins[scope[k]].display_name();
            }
            effects.clipboard_text = std::move(text);
            set_status(t, translate_fill(t.chinese, "Copied {count} name(s)", {{"count", scope.empty() ? 1 : scope.size()}}));
            break;
        }
        case PinRowActionKind::RestoreName: {
            // A copy, so that the name passed in does not alias the pin being changed.
            const std::string original = t.pins[clicked].name;
            if (set_pin_display_name(t.pins[clicked], original)) {
                set_status(t, translate_fill(t.chinese, "Restored the original name {original}", {{"original", original}}));
            }
            break;
        }
    }
    if (clears_validation) t.waveform_validation.reset();
}

// A click on the current column flips the direction, and another column starts ascending. The
// result is stored in the pins themselves, replacing a manual order: if the sorted order is 2, 0,
// 1, then pin 2 gets display_order 0, pin 0 gets 1 and pin 1 gets 2.
void apply_sort_click(PinSortColumn column, PinDrawerTarget& t) {
    auto& d = t.state.drawer;
    if (column == d.sort_column) {
        d.sort_ascending = !d.sort_ascending;
    } else {
        d.sort_column = column;
        d.sort_ascending = true;
    }
    std::vector<std::size_t> order(t.pins.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    sort_pins_by_key(order, t.pins, d.sort_column, d.sort_ascending);
    for (std::size_t k = 0; k < order.size(); ++k) t.pins[order[k]].display_order = static_cast<std::uint32_t>(k);
    t.waveform_validation.reset();
    const std::string order_word(translate(t.chinese, d.sort_ascending ? "ascending" : "descending"));
    set_status(t, translate_fill(t.chinese, "Waveform order follows {column} ({order})",
                                 {{"column", sort_column_name(d.sort_column)}, {"order", order_word}}));
}

}  // namespace

const char* sort_column_name(PinSortColumn column) {
    switch (column) {
        case PinSortColumn::Name: return "Name";
        case PinSortColumn::Number: return "Pin #";
        case PinSortColumn::Port: return "Port";
        case PinSortColumn::Type: return "Type";
        case PinSortColumn::WaveformOrder: break;
    }
    return "#";
}

PinDrawerEffects apply_pin_drawer_actions(const PinDrawerActions& a, PinDrawerTarget& t) {
    PinDrawerEffects effects;
    auto& drawer = t.state.drawer;
    // The click-to-move as it stood when the frame began.
    const auto move_source_before = drawer.move_source;
    const auto move_pins_before = drawer.move_pins;

    drawer.hovered_lane_row = a.hovered_lane;
    if (a.hide_request) apply_hide_request(*a.hide_request, t);
    effects.save_recording = a.save_requested;
    if (a.show_all_request) apply_show_all(*a.show_all_request, t);
    if (a.clicked_row) apply_click(*a.clicked_row, a.displayed_rows, t.state);
    if (a.row_action) apply_row_action(*a.row_action, t, effects);

    if (a.drag_started && *a.drag_started < t.pins.size()) {
        drawer.drag_source = *a.drag_started;
        // The carried pins are fixed at the start of the drag, so later selection changes do not
        // alter what is dropped.
        drawer.drag_pins = selection_scope(t.state.selected_pins, t.pins, t.pins.size(), *a.drag_started);
        drawer.move_source.reset();
        drawer.move_pins.clear();
    }

    std::optional<PendingMove> move;
    // A release ends the drag even without a drop target, in which case the pins stay where they
    // are.
    if (a.pointer_released) {
        if (a.drop_target && drawer.drag_source) {
            auto carried = drawer.drag_pins.empty() ? std::vector<std::size_t>{*drawer.drag_source} : drawer.drag_pins;
            move = PendingMove{std::move(carried), a.drop_target->pin, a.drop_target->after};
        }
        drawer.drag_source.reset();
        drawer.drag_pins.clear();
    }

    if (a.move_click && *a.move_click < t.pins.size()) {
        // Judged by the copy from the start of the frame, because a drag started just above clears
        // move_source. The first click picks the source and the second the destination.
        if (!move_source_before) {
            drawer.move_source = *a.move_click;
            drawer.move_pins = selection_scope(t.state.selected_pins, t.pins, t.pins.size(), *a.move_click);
        } else {
            auto carried = move_pins_before.empty() ? std::vector<std::size_t>{*move_source_before} : move_pins_before;
            // Clicking one of the carried pins cancels the click-to-move, and with it a drop made
            // in the same frame.
            if (contains(carried, *a.move_click)) {
                move.reset();
            } else {
                move = PendingMove{std::move(carried), *a.move_click, false};
            }
            drawer.move_source.reset();
            drawer.move_pins.clear();
        }
    }

    // Sorting comes before the pending move, so a drop in the same frame shifts its pins within
    // the newly sorted order instead of being overwritten by it.
    if (a.clicked_sort_column && *a.clicked_sort_column != PinSortColumn::WaveformOrder) apply_sort_click(*a.clicked_sort_column, t);
    if (a.manual_order_requested) drawer.sort_column = PinSortColumn::WaveformOrder;

    // A target among the carried pins gives no place to move to: dropping pins 3 and 5 onto 5
    // leaves the order and the sort column alone.
    if (move && !contains(move->pins, move->target)) {
        move_pins_in_order(t.pins, move->pins, move->target, move->after);
        drawer.sort_column = PinSortColumn::WaveformOrder;
        t.waveform_validation.reset();
    }
    if (a.hide_panel_requested) t.panel_open = false;
    return effects;
}

}  // namespace qv::app
