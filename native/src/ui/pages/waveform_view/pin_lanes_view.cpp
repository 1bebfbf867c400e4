/*
 * Draws the visible rows of the pin list and turns ImGui's pointer state into reports in
 * LaneEvents. pin_lanes_body paints the background, finds the rows that meet the visible rectangle
 * and hands each to bus_lane or pin_lane, which share one Lanes record for geometry, fonts and
 * output. A pin lane submits its hit areas first, paints itself from the resulting hover state and
 * then records clicks, menu choices and drags. drop_target comes last in a lane, since it reads a
 * drag source that the same lane may just have set.
 */
#include "ui/pages/waveform_view/pin_lanes_view.h"

#include "app/pins/pin_row_menu.h"
#include "app/view/icon_text.h"
#include "ui/pages/waveform_view/plot_draw.h"
#include "ui/pages/waveform_view/press_gesture.h"
#include "ui/widgets/ui_text.h"
#include "waveform/pin_lanes.h"

#include <algorithm>
#include <vector>

namespace qv::ui::pages::waveform_view {
namespace {

namespace wf = qv::waveform;
using wf::Rgba;

constexpr Rgba kBright{245, 245, 245, 255};
constexpr Rgba kMuted{151, 151, 151, 255};
constexpr Rgba kGripIdle{68, 68, 68, 255};
constexpr float kNameLeft = 24.0f;
constexpr char32_t kHideIcon = 0xE0BA;

// Stands in when the caller passes no selection. Lanes keeps a reference to the chosen set, so
// this has to outlive it; both arms of the conditional in pin_lanes_body are const lvalues, so
// nothing is copied.
const std::set<std::size_t> kNoSelection;

// Made afresh for each pin_lanes_body call. It holds references to the caller's input and events,
// so it must not be kept beyond that call.
struct Lanes {
    const PinLanesInput& input;
    LaneEvents& events;
    const shell::UiFonts& fonts;
    ImDrawList& draw;
    const std::set<std::size_t>& selected;
    float x0 = 0.0f, x1 = 0.0f, y_top = 0.0f;
    ImVec2 visible_min{}, visible_max{};
    float font_size = 12.0f;

    // The part of a rectangle that is visible, or none.
    std::optional<std::pair<ImVec2, ImVec2>> visible_part(ImVec2 min, ImVec2 max) const {
        const ImVec2 a(std::max(min.x, visible_min.x), std::max(min.y, visible_min.y));
        const ImVec2 b(std::min(max.x, visible_max.x), std::min(max.y, visible_max.y));
        // A rectangle that only touches the visible edge has no area and counts as hidden. Callers
        // size InvisibleButton from this result, and ImGui asserts on a zero size.
        if (!(a.x < b.x && a.y < b.y)) return std::nullopt;
        return std::pair{a, b};
    }
};

LaneModifiers held_modifiers() {
    const ImGuiIO& io = ImGui::GetIO();
    // Filled by position: alt, ctrl, shift, mac_command, command. Ctrl feeds two of them, and
    // reordering the bools in LaneModifiers would shift the values without a compile error.
    return {io.KeyAlt, io.KeyCtrl, io.KeyShift, false, io.KeyCtrl};
}

void bus_lane(Lanes& l, std::size_t r, const wf::LaneRow& row) {
    const ImVec2 min(l.x0, row.top), max(l.x1, row.bottom);
    const auto part = l.visible_part(min, max);
    // A bus lane submits no ImGui item, so hover is tested against the rectangle. The flag keeps
    // the highlight working while another item is held, as during a pin drag.
    if (part && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
        ImGui::IsMouseHoveringRect(part->first, part->second)) {
        l.events.hovered_row = r;
        l.draw.AddRectFilled(min, max, im_colour(wf::kHoverRowFill));
    }
    l.draw.AddRectFilled(ImVec2(l.x0 + 3.0f, row.top + 4.0f), ImVec2(l.x0 + 6.0f, row.bottom - 4.0f),
                         im_colour(wf::kBusLaneBar), 2.0f);
    if (r < l.input.bus_labels.size())
        text_at(l.draw, l.fonts.monospace, l.font_size, ImVec2(l.x0 + 14.0f, row.middle), Anchor::LeftCentre,
                im_colour(wf::kBusTrace), l.input.bus_labels[r]);
}

// The pins a drag moves: for one that starts now, the selection when it holds the source, else
// the source alone; for one carried over, the drawer's list.
std::vector<std::size_t> moved_pins(const Lanes& l) {
    // A drag that began this frame wins over a carried one. With pins 2 and 5 selected, dragging 5
    // moves both in ascending order, while dragging 7 moves 7 alone.
    if (l.events.drag_source) {
        if (l.selected.count(*l.events.drag_source)) return {l.selected.begin(), l.selected.end()};
        return {*l.events.drag_source};
    }
    return {l.input.dragged_pins.begin(), l.input.dragged_pins.end()};
}

// In the frame a drag starts, the lanes above its source have already run without it. They can
// offer a drop once the caller passes the source back through the input.
void drop_target(Lanes& l, std::size_t pin, const wf::LaneRow& row) {
    if (!l.events.drag_source && !l.input.drag_source) return;
    const auto moved = moved_pins(l);
    std::optional<float> px, py;
    if (l.input.pointer) px = l.input.pointer->x, py = l.input.pointer->y;
    const auto after = wf::lane_drop_after(pin, moved, l.x0, l.x1, row, px, py);
    if (!after) return;
    const float y = *after ? row.bottom : row.top;
    // The foreground list is drawn over the windows, so neither the lane's clipping nor the next
    // lane's fill can cut the insertion line.
    ImGui::GetForegroundDrawList()->AddLine(ImVec2(l.x0, y), ImVec2(l.x1, y), im_colour(kBright), 2.0f);
    l.events.drop_target = LaneDrop{pin, *after};
}

void pin_lane(Lanes& l, std::size_t r, const wf::LaneRow& row) {
    // The caller's loop guarantees that r is past the bus lanes and within lane_pins. With 2 bus
    // lanes, row 5 reads lane_pins[3].
    const std::size_t pin = l.input.lane_pins[r - l.input.bus_lane_count];
    if (pin >= l.input.device_pins.size()) return;
    const model::Pin& device_pin = l.input.device_pins[pin];
    const auto lane_part = l.visible_part(ImVec2(l.x0, row.top), ImVec2(l.x1, row.bottom));
    if (!lane_part) return;

    // Item IDs are built from the device pin, not the row, so a press or an open menu stays with
    // its pin when the lanes are reordered. The early returns above come before these pushes to
    // keep the ID stack balanced.
    ImGui::PushID("native-pin-lane");
    ImGui::PushID(static_cast<int>(pin));
    // The hide button goes first so that it, not the lane under it, takes its presses.
    bool hide_clicked = false, button_hovered = false;
    if (const auto button = l.visible_part(ImVec2(l.x1 - 25.0f, row.middle - 9.0f), ImVec2(l.x1 - 3.0f, row.middle + 9.0f))) {
        ImGui::SetCursorScreenPos(button->first);
        hide_clicked = ImGui::InvisibleButton("hide", ImVec2(button->second.x - button->first.x, button->second.y - button->first.y));
        button_hovered = ImGui::IsItemHovered();
        if (button_hovered) ImGui::SetTooltip("%s", widgets::tr("Hide from the waveform (All lists every pin)").c_str());
    }
    ImGui::SetCursorScreenPos(lane_part->first);
    const ImGuiID lane_id = ImGui::GetID("lane");
    // With both mouse buttons enabled, this returns true on the release of either, hence the extra
    // left-button test in the press_gesture call.
    const bool released = ImGui::InvisibleButton(
        "lane", ImVec2(lane_part->second.x - lane_part->first.x, lane_part->second.y - lane_part->first.y),
        ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool lane_hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const bool right_clicked = ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
    const PressGesture gesture = press_gesture(lane_id, released && ImGui::IsMouseReleased(ImGuiMouseButton_Left));
    if (lane_hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

    const bool hovered = lane_hovered || button_hovered;
    const bool selected = wf::pin_lane_selected(pin, l.selected, l.input.current_pin);
    const wf::LaneLook look = wf::pin_lane_look(r, selected, hovered);
    if (hovered) l.events.hovered_row = r;
    if (look.fill) l.draw.AddRectFilled(ImVec2(l.x0, row.top), ImVec2(l.x1, row.bottom), im_colour(*look.fill));
    l.draw.AddRectFilled(ImVec2(l.x0 + 3.0f, row.top + 4.0f), ImVec2(l.x0 + 6.0f, row.bottom - 4.0f),
                         im_colour(wf::pin_lane_bar_colour(device_pin)), 2.0f);
    const ImU32 grip = im_colour(hovered ? kMuted : kGripIdle);
    // Two columns of three dots, at x0 + 12 and x0 + 15.5, and at 4 points above, on and below the
    // middle.
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 3; ++k)
            l.draw.AddCircleFilled(ImVec2(l.x0 + 12.0f + static_cast<float>(j) * 3.5f, row.middle - 4.0f + static_cast<float>(k) * 4.0f),
                                   0.9f, grip, 6);

    const std::string number = wf::lane_number_text(device_pin);
    // The number is measured before the name is drawn, because its placement decides where the
    // name's clip rectangle ends.
    const auto placement = wf::lane_number_placement(l.x0, l.x1, text_size(l.fonts.monospace, 11.0f, number).x);
    if (placement.shown)
        text_at(l.draw, l.fonts.monospace, 11.0f, ImVec2(placement.left, row.middle), Anchor::LeftCentre,
                im_colour(kMuted), number);
    l.draw.PushClipRect(ImVec2(l.x0 + kNameLeft, row.top), ImVec2(placement.name_right, row.bottom), true);
    text_at(l.draw, l.fonts.monospace, l.font_size, ImVec2(l.x0 + kNameLeft, row.middle), Anchor::LeftCentre,
            im_colour(look.text), device_pin.display_name());
    l.draw.PopClipRect();
    if (hovered) {
        const auto icon = app::view::icon_text(kHideIcon, 14.0f);
        text_at(l.draw, l.fonts.icon_font(icon.size), icon.size, ImVec2(l.x1 - 14.0f, row.middle), Anchor::CentreCentre,
                im_colour(button_hovered ? kBright : kMuted), icon.glyph);
    }

    // A hide click takes the whole frame for this lane: no click, menu, drag or drop is reported
    // beside it.
    if (hide_clicked) {
        l.events.hide_request = pin;
    } else {
        if (gesture.clicked) l.events.clicked = LaneClick{pin, held_modifiers()};
        // A right click on an unselected pin is reported as a plain click, without modifiers. On a
        // selected pin it reports nothing, so the menu can act on the whole selection.
        if (right_clicked && !l.selected.count(pin)) l.events.clicked = LaneClick{pin, {}};
        // This tests the last submitted item, which has to be the lane's button; submitting
        // another item in between would attach the menu to that one.
        if (ImGui::BeginPopupContextItem("pin-row-menu")) {
            const std::size_t targets = app::menu_target_count(l.selected, pin);
            if (l.input.row_menu && l.input.row_menu(device_pin, targets)) l.events.context_action = pin;
            ImGui::EndPopup();
        }
        if (gesture.drag_started) {
            l.events.drag_source = pin;
            if (!l.selected.count(pin)) l.events.clicked = LaneClick{pin, held_modifiers()};
        }
        drop_target(l, pin, row);
    }
    ImGui::PopID();
    ImGui::PopID();
}

}  // namespace

void pin_lanes_body(ImVec2 visible_min, ImVec2 visible_max, const PinLanesInput& input, LaneEvents& events,
                    const shell::UiFonts& fonts) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const float height = std::max(input.content_height, 1.0f);
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(origin, ImVec2(origin.x + width, origin.y + height), im_colour(wf::kColumnBackground));

    Lanes l{input, events, fonts, draw, input.selected_pins ? *input.selected_pins : kNoSelection};
    l.x0 = origin.x;
    l.x1 = origin.x + width;
    l.y_top = origin.y;
    l.visible_min = visible_min;
    l.visible_max = visible_max;
    l.font_size = wf::lane_font_size(input.row_height);
    // Both bounds are relative to the top of the content. With the content scrolled up by 64
    // points, the first one is 64.
    const auto range = wf::visible_lane_rows(visible_min.y - origin.y, visible_max.y - origin.y, input.row_height,
                                             input.total_rows);
    for (std::size_t r = range.first; r < range.last; ++r) {
        const wf::LaneRow row = wf::lane_row(r, l.y_top, input.row_height);
        draw.AddLine(ImVec2(l.x0, row.bottom), ImVec2(l.x1, row.bottom), im_colour(wf::kRowSeparator), 1.0f);
        if (r < input.bus_lane_count)
            bus_lane(l, r, row);
        else if (r - input.bus_lane_count < input.lane_pins.size())
            pin_lane(l, r, row);
    }
    // The content's size, whatever the lanes submitted.
    ImGui::SetCursorScreenPos(origin);
    // Rows outside the range submit no item, so this one gives the scroll area its full height.
    ImGui::Dummy(ImVec2(width, height));
}

}  // namespace qv::ui::pages::waveform_view
