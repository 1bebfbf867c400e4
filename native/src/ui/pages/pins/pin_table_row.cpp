// One row of the pin table and its Name cell.
#include "app/pins/pin_order.h"
#include "app/pins/pin_row_menu.h"
#include "app/pins/pin_value_text.h"
#include "i18n/translate.h"
#include "ui/pages/pins/pin_row_context_menu.h"
#include "ui/pages/pins/pin_table.h"
#include "ui/pages/waveform_view/press_gesture.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

namespace qv::ui::pages::pins {
namespace {

using waveform_view::press_gesture;

constexpr ImU32 kFixedText = IM_COL32(107, 107, 107, 255);
constexpr ImU32 kDropLine = IM_COL32(245, 245, 245, 255);
constexpr ImU32 kMoveSourceFill = IM_COL32(245, 245, 245, 255);
// ImGui treats this as a minimum, while drop_target takes it as the exact height. A cell that made
// the row taller would put the lower edge in the wrong place.
constexpr float kRowHeight = 25.0f;
constexpr float kCellHeight = 21.0f;

// The choices of the Type drop-down, in the order offered (there is no "z").
constexpr model::PinDirection kDirectionChoices[] = {model::PinDirection::Input, model::PinDirection::Output,
                                                     model::PinDirection::Bidir, model::PinDirection::Clock,
                                                     model::PinDirection::Power, model::PinDirection::Gnd,
                                                     model::PinDirection::Nc};

// Position 3 and "name" give "pins.row.3.name". The number is the display position, so a pin's
// name changes when the table is sorted differently.
std::string row_name(std::size_t position, const char* part) { return "pins.row." + std::to_string(position) + "." + part; }

bool contains(const std::vector<std::size_t>& list, std::size_t pin) { return std::find(list.begin(), list.end(), pin) != list.end(); }

// Text in a cell of the row's height, centred vertically.
void cell_text(const std::string& text, std::optional<ImU32> colour, ImFont* font) {
    ImGui::PushFont(font);
    if (colour) ImGui::PushStyleColor(ImGuiCol_Text, *colour);
    ImGui::AlignTextToFramePadding();
    widgets::text_view(text);
    if (colour) ImGui::PopStyleColor();
    ImGui::PopFont();
}

// A pressable area the size of the cell's free width, for the handle and the name.
ImGuiID cell_button(const char* id, float width, ImGuiButtonFlags flags, bool& released) {
    // Computed under the same id stack as the button below, so it equals the button's own id and
    // press_gesture can ask about that item.
    const ImGuiID item = ImGui::GetID(id);
    // ImGui does not accept a zero-sized invisible button, so a column with no free width still
    // gets 1.
    released = ImGui::InvisibleButton(id, ImVec2(std::max(width, 1.0f), kCellHeight), flags);
    return item;
}

// Paints over the last submitted item, since an invisible button shows nothing itself. The text is
// clipped to the item and centred: an item from y 100 to 121 with text 13 high starts it at (100 +
// 121 - 13) / 2 = 104.
void draw_in_item(const std::string& text, ImU32 colour, ImFont* font) {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, 1e9f, 0, text.c_str());
    auto* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(min, max, true);
    draw->AddText(font, font->FontSize, ImVec2(min.x + 2.0f, (min.y + max.y - size.y) * 0.5f), colour, text.c_str());
    draw->PopClipRect();
}

void handle_cell(std::size_t position, std::size_t pin_index, bool fixed, PinRowContext& c, const shell::UiFonts& fonts) {
    // A fixed pin gets a plain mark instead of a button, so it can start neither a drag nor a
    // click-to-move.
    if (fixed) {
        cell_text("\xC2\xB7", kFixedText, fonts.body);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", widgets::tr("Fixed pin (power, ground or NC): kept after the usable pins").c_str());
        return;
    }
    bool released = false;
    const ImGuiID id = cell_button("handle", ImGui::GetContentRegionAvail().x, ImGuiButtonFlags_MouseButtonLeft, released);
    widgets::name_last_item(row_name(position, "handle"));
    const auto gesture = press_gesture(id, released);
    const bool source = c.move_source == pin_index;
    // The fill goes in before the "::" so that the text, switched to black, stays on top of it.
    if (source) ImGui::GetWindowDrawList()->AddRectFilled(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), kMoveSourceFill, 2.0f);
    draw_in_item("::", source ? IM_COL32(0, 0, 0, 255) : ImGui::GetColorU32(ImGuiCol_Text), fonts.body);
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("%s", widgets::tr("Drag to reorder, or click source then destination").c_str());
    }
    const auto mods = held_modifiers();
    if (gesture.clicked) {
        c.actions.move_click = pin_index;
        // A plain click on a selected pin leaves the selection alone, so a group can be picked as
        // the move's source. With pins 2 and 5 selected, clicking the handle of 5 reports only
        // move_click; clicking that of 7 also reports a row click.
        const bool keeps_selection = c.selection.contains(pin_index) && !mods.ctrl && !mods.shift && !mods.command;
        // Once a source is set, this click names the destination and must not alter the selection.
        if (!c.move_source && !keeps_selection) c.actions.clicked_row = app::RowClick{pin_index, mods};
    }
    if (gesture.drag_started) {
        c.actions.drag_started = pin_index;
        // Dragging a pin outside the selection also reports a click on it, in line with
        // drop_target, which treats such a pin as dragged alone.
        if (!c.selection.contains(pin_index)) c.actions.clicked_row = app::RowClick{pin_index, mods};
    }
}

void visible_cell(std::size_t position, model::Pin& pin, bool fixed, PinRowContext& c) {
    ImGui::BeginDisabled(fixed);
    if (ImGui::Checkbox("##visible", &pin.visible)) c.changed = true;
    ImGui::EndDisabled();
    widgets::name_last_item(row_name(position, "visible"));
}

void number_cell(const model::Pin& pin, bool fixed, const shell::UiFonts& fonts) {
    // An empty number counts as blank too, because all_of is true for an empty range.
    const bool blank = std::all_of(pin.number.begin(), pin.number.end(), [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; });
    cell_text(blank ? std::string("\xE2\x80\x94") : pin.number, fixed ? std::optional<ImU32>(kFixedText) : std::nullopt, fonts.monospace);
    // The length test requires at least one character after the prefix: "vcd-a" shows "a", while
    // "vcd-" alone gets no tooltip.
    if (pin.id.size() > 4 && pin.id.starts_with("vcd-") && ImGui::IsItemHovered()) {
        const std::string tip = widgets::tr_fill("VCD identifier: {identifier}", {{"identifier", pin.id.substr(4)}});
        ImGui::SetTooltip("%s", tip.c_str());
    }
}

// Takes no `fixed` flag, so the type of a fixed pin can be changed as well, unlike its visibility.
void type_cell(model::Pin& pin, PinRowContext& c) {
    ImGui::PushID("pin-direction");
    ImGui::PushID(pin.id.c_str());
    ImGui::SetNextItemWidth(78.0f);
    const std::string current(model::pin_direction_name(pin.direction));
    if (ImGui::BeginCombo("##direction", current.c_str())) {
        for (auto choice : kDirectionChoices) {
            const std::string name(model::pin_direction_name(choice));
            // Picking the direction the pin already has leaves `changed` untouched. The Selectable
            // stands first in the condition so that the entry is drawn either way.
            if (ImGui::Selectable(name.c_str(), choice == pin.direction) && choice != pin.direction) {
                pin.direction = choice;
                c.changed = true;
            }
        }
        ImGui::EndCombo();
    }
    ImGui::PopID();
    ImGui::PopID();
}

// The row under the pointer during a drag: where the dragged pins would land.
void drop_target(std::size_t pin_index, bool fixed, float top, PinRowContext& c) {
    // In the frame a drag begins, drag_source still holds the state from the frame's start, so the
    // fresh report takes precedence.
    const auto dragged = c.actions.drag_started ? c.actions.drag_started : c.drag_source;
    if (!dragged || fixed) return;
    // Rows being dragged are no targets. In the first frame drag_pins is not yet current, so the
    // set is worked out here: with 2 and 5 selected, dragging 5 carries both, dragging 7 carries
    // only 7.
    const bool carried = c.actions.drag_started
                             ? (c.selection.contains(*dragged) ? c.selection.contains(pin_index) : pin_index == *dragged)
                             : contains(c.drag_pins, pin_index);
    if (carried) return;
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    if (!ImGui::IsMousePosValid(&pointer)) return;
    ImGuiTable* table = ImGui::GetCurrentTable();
    const float left = table->WorkRect.Min.x, right = table->WorkRect.Max.x, bottom = top + kRowHeight;
    // Compares coordinates instead of asking for hover, because the pressed item stays active
    // during a drag and ImGui then reports other items as not hovered. On a border shared by two
    // rows both match; the later one overwrites the target, and "after the upper" and "before the
    // lower" mean the same gap.
    if (pointer.x < left || pointer.x > right || pointer.y < top || pointer.y > bottom) return;
    // For a row from 100 to 125 the middle is 112.5: a pointer at 110 means before, with the line
    // at 100, and one at 118 means after, with the line at 125.
    const bool after = pointer.y > (top + bottom) * 0.5f;
    const float y = after ? bottom : top;
    // The foreground list is drawn above the windows, so rows submitted later cannot cover the
    // line.
    ImGui::GetForegroundDrawList()->AddLine(ImVec2(left, y), ImVec2(right, y), kDropLine, 2.0f);
    c.actions.drop_target = app::RowDrop{pin_index, after};
}

}  // namespace

void pin_name_cell(const model::Pin& pin, bool fixed, std::size_t pin_index, std::size_t drag_count, PinRowContext& c,
                   const shell::UiFonts& fonts) {
    bool released = false;
    const ImGuiID id = cell_button("name", ImGui::GetContentRegionAvail().x,
                                   ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight, released);
    const ImU32 colour = fixed ? kFixedText : ImGui::GetColorU32(ImGuiCol_Text);
    draw_in_item(pin.display_name(), colour, fonts.monospace);
    // Read once, right after the button, and reused by the branches below.
    const bool hovered = ImGui::IsItemHovered();
    if (fixed) {
        if (hovered) ImGui::SetTooltip("%s", widgets::tr("Fixed pin: right-click for options").c_str());
    } else {
        // The button reacts to both mouse buttons, so `released` is also true for a right click;
        // the extra test keeps that from counting as a selecting click.
        const auto gesture = press_gesture(id, released && ImGui::IsMouseReleased(ImGuiMouseButton_Left));
        if (hovered) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            ImGui::SetTooltip("%s", widgets::tr("Click to select, drag to reorder, right-click for options").c_str());
        }
        if (gesture.clicked) c.actions.clicked_row = app::RowClick{pin_index, held_modifiers()};
        // A right click on an unselected pin reports a click without modifiers, whatever keys are
        // held; on a selected pin it leaves the selection as it is.
        if (hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right) && !c.selection.contains(pin_index))
            c.actions.clicked_row = app::RowClick{pin_index, {}};
        if (gesture.drag_started) {
            c.actions.drag_started = pin_index;
            if (!c.selection.contains(pin_index)) c.actions.clicked_row = app::RowClick{pin_index, held_modifiers()};
        }
    }
    // Belongs to the name button, the last item, and opens on a right-button release over it. The
    // id sits under the row's pushed id, so each pin has its own popup.
    if (ImGui::BeginPopupContextItem("pin-row-menu")) {
        // While the menu is open this runs every frame, mostly with an empty choice. A fixed pin
        // counts as a single target even when other pins are selected.
        app::record_menu_choice(c.actions.row_action, pin_index, pin_row_context_menu(pin, fixed ? 1 : drag_count, fonts));
        ImGui::EndPopup();
    }
}

void pin_table_row(std::size_t position, PinRowContext& c, const shell::UiFonts& fonts) {
    // With rows {4, 9}, position 1 means pin 9. There is no range check, so every listed index
    // must be valid for `pins`.
    const std::size_t pin_index = c.rows[position];
    model::Pin& pin = c.pins[pin_index];
    // Determined once before the cells, so the whole row is drawn with one answer even if
    // type_cell changes the pin's direction midway.
    const bool fixed = app::is_fixed_pin(pin);
    const std::size_t drag_count = app::menu_target_count(c.selection, pin_index);
    // The current pin is highlighted only while nothing is selected.
    const bool selected = c.selection.contains(pin_index) || (c.selection.empty() && c.current_pin == pin_index);

    ImGui::TableNextRow(ImGuiTableRowFlags_None, kRowHeight);
    const float top = ImGui::GetCurrentTable()->RowPosY1;
    // RowBg1 is painted over RowBg0, which holds the alternating stripes, so the highlight shows
    // on both kinds of row.
    if (selected) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, ImGui::GetColorU32(ImGuiCol_Header));
    // The id follows the pin, not the position, so a pressed button or an open menu stays with its
    // pin when the order changes.
    ImGui::PushID(static_cast<int>(pin_index));

    ImGui::TableSetColumnIndex(0);
    handle_cell(position, pin_index, fixed, c, fonts);
    ImGui::TableSetColumnIndex(1);
    visible_cell(position, pin, fixed, c);
    ImGui::TableSetColumnIndex(2);
    pin_name_cell(pin, fixed, pin_index, drag_count, c, fonts);
    widgets::name_last_item(row_name(position, "name"));
    ImGui::TableSetColumnIndex(3);
    number_cell(pin, fixed, fonts);
    ImGui::TableSetColumnIndex(4);
    cell_text(pin.port, fixed ? std::optional<ImU32>(kFixedText) : std::nullopt, fonts.monospace);
    ImGui::TableSetColumnIndex(5);
    type_cell(pin, c);
    // A pin beyond the end of the vector counts as not sampled.
    const bool sampled = pin_index < c.sampled.size() && c.sampled[pin_index];
    ImGui::TableSetColumnIndex(6);
    const auto disabled = pin.bsr_high_impedance ? std::optional(pin.bsr_high_impedance->disabled_result) : std::nullopt;
    cell_text(app::pin_value_text(pin.value, pin.drive, disabled, sampled), std::nullopt, fonts.monospace);
    ImGui::TableSetColumnIndex(7);
    // An unsampled pin leaves the cell empty; a sampled one without an entry in the counts shows
    // 0.
    if (sampled) cell_text(std::to_string(pin_index < c.change_counts.size() ? c.change_counts[pin_index] : 0), std::nullopt, fonts.monospace);

    // Must come after the cells, because a drag started in this row during this frame is already
    // in the actions by then.
    drop_target(pin_index, fixed, top, c);
    // Publishes the pin index under the row's position, which links the position-based names back
    // to a pin.
    widgets::name_value(row_name(position, "pin"), static_cast<double>(pin_index));
    ImGui::PopID();
}

}  // namespace qv::ui::pages::pins
