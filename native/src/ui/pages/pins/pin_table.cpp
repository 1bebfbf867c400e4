/*
 * Draws the pin table: column setup, a header that stays in view, then the rows that are scrolled
 * into sight. It does not sort: the rows arrive already ordered, and a click on a header is only
 * recorded in the drawer's actions. Every body row goes through pin_table_row with the same
 * context, which carries the frame's state in and the reports out.
 */
#include "ui/pages/pins/pin_table.h"

#include "ui/widgets/table_min_width.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace qv::ui::pages::pins {
namespace {

using app::PinSortColumn;

constexpr float kHeaderHeight = 25.0f;
// A narrower panel does not squeeze the table: 500 available still gives 760, while 1000 gives
// 1000.
constexpr float kTableMinWidth = 760.0f;

// `width` is the starting width, `min_width` the limit handed to keep_column_min_widths. A column
// with `clips` false gets ImGui's NoClip flag, so its content is not cut at the column's edge.
struct Column {
    const char* header;
    float width;
    float min_width;
    bool resizable;
    bool clips;
};

// The order is the column index used by the header and by pin_table_row, and the count must equal
// the 8 given to BeginTable. These titles only go to the column setup; pin_table_header draws the
// visible ones.
constexpr Column kColumns[] = {
    {"#", 26, 26, false, true},     {"W", 34, 34, false, true},     {"Name", 220, 90, true, true},
    {"Pin #", 82, 52, true, false}, {"Port", 140, 70, true, true},  {"Type", 92, 72, true, false},
    {"Value", 64, 52, true, false}, {"Changes", 70, 56, true, false},
};

const char* kSortTip = "Sort this column; click again to reverse";

// "Name ^" while sorted ascending by this column; true when clicked.
bool sortable_header(const std::string& label, PinSortColumn column, PinSortColumn current, bool ascending, const char* name) {
    const bool selected = column == current;
    // Everything after "##" is hidden but still counts towards the id, as does the text before it,
    // so the id changes together with the arrow.
    const std::string text = selected ? label + (ascending ? " ^" : " v") : label;
    const bool clicked = ImGui::Selectable((text + "##sort").c_str(), selected);
    widgets::name_last_item(name);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr(kSortTip).c_str());
    return clicked;
}

void plain_header(const char* label, const char* tip) {
    ImGui::AlignTextToFramePadding();
    widgets::text_view(widgets::tr(label));
    if (tip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr(tip).c_str());
}

void pin_table_header(PinSortColumn current, bool ascending, app::PinDrawerActions& actions) {
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, kHeaderHeight);
    ImGui::TableSetColumnIndex(0);
    // "#" cannot carry an id suffix (it would start one), so the id comes from the stack.
    ImGui::PushID("manual-order");
    if (ImGui::Selectable("#", current == PinSortColumn::WaveformOrder)) actions.manual_order_requested = true;
    ImGui::PopID();
    widgets::name_last_item("pins.header.order");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr("Show manual waveform order").c_str());
    ImGui::TableSetColumnIndex(1);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("W");
    struct Sortable {
        const char* label;
        PinSortColumn column;
        const char* name;
    };
    // Entry i lands in column 2 + i, so Name is column 2 and Type is column 5; a new entry also
    // needs the loop bound and the fixed columns 6 and 7 adjusted.
    const Sortable sortables[] = {{"Name", PinSortColumn::Name, "pins.header.name"},
                                  {"Pin #", PinSortColumn::Number, "pins.header.number"},
                                  {"Port", PinSortColumn::Port, "pins.header.port"},
                                  {"Type", PinSortColumn::Type, "pins.header.type"}};
    for (int i = 0; i < 4; ++i) {
        ImGui::TableSetColumnIndex(2 + i);
        // Only the column is reported; whether the click reverses the direction is not decided
        // here.
        if (sortable_header(widgets::tr(sortables[i].label), sortables[i].column, current, ascending, sortables[i].name))
            actions.clicked_sort_column = sortables[i].column;
    }
    ImGui::TableSetColumnIndex(6);
    plain_header("Value", "Pad level; pins with an output driver show level/driver, e.g. 1/Z = released and pulled to 1");
    ImGui::TableSetColumnIndex(7);
    plain_header("Changes", "Level changes in this capture (0/1/Z), like TopJTAG's transition count");
}

}  // namespace

app::RowModifiers held_modifiers() {
    const ImGuiIO& io = ImGui::GetIO();
    // The values are matched by position, so they must follow the field order of RowModifiers.
    // Ctrl fills two of the five fields.
    return {io.KeyAlt, io.KeyCtrl, io.KeyShift, false, io.KeyCtrl};
}

void pin_table(PinRowContext& context, PinSortColumn sort_column, bool sort_ascending, float height, const shell::UiFonts& fonts) {
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable | ImGuiTableFlags_ScrollY |
                                  ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX;
    const float width = std::max(kTableMinWidth, ImGui::GetContentRegionAvail().x);
    // EndTable may only be called when BeginTable returned true, hence the early return; no row
    // runs and nothing is reported then.
    if (!ImGui::BeginTable("native-pin-table", 8, flags, ImVec2(width, height))) return;
    for (const auto& c : kColumns) {
        ImGuiTableColumnFlags column_flags = ImGuiTableColumnFlags_WidthFixed;
        if (!c.resizable) column_flags |= ImGuiTableColumnFlags_NoResize;
        if (!c.clips) column_flags |= ImGuiTableColumnFlags_NoClip;
        ImGui::TableSetupColumn(c.header, column_flags, c.width);
    }
    // Keeps the header row in place while the body scrolls; ImGui wants this, like the column
    // setup, before the first row.
    ImGui::TableSetupScrollFreeze(0, 1);
    // Dragging a border past a column's minimum is undone on the next frame.
    float min_widths[std::size(kColumns)];
    for (std::size_t i = 0; i < std::size(kColumns); ++i) min_widths[i] = kColumns[i].min_width;
    widgets::keep_column_min_widths(min_widths);
    pin_table_header(sort_column, sort_ascending, context.actions);

    // The clipper assumes rows of equal height and submits only those in view. Rows out of sight
    // do not run at all, so they report no gestures and cannot be drop targets.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(context.rows.size()));
    while (clipper.Step()) {
        // `position` indexes the displayed list, not the pins; with an empty list only the header
        // appears.
        for (int position = clipper.DisplayStart; position < clipper.DisplayEnd; ++position)
            pin_table_row(static_cast<std::size_t>(position), context, fonts);
    }
    ImGui::EndTable();
}

}  // namespace qv::ui::pages::pins
