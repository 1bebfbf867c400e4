/*
 * Draws the listed pins as a scrolling table with resizable columns. The caller supplies the
 * filtered indices; this code sets up the columns and a frozen header, then builds only the rows
 * that the list clipper reports as visible. A click comes back through clicked_pin, which stays
 * untouched in frames without one.
 */
#include "ui/pages/pins/device_pin_table.h"

#include "app/pins/pin_sampled.h"
#include "app/view/device_pin_row.h"
#include "ui/pages/waveform_view/im_colour.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/table_min_width.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <string>

namespace qv::ui::pages::pins {
namespace {

using waveform_view::im_colour;

// The clipper and the rows must share kDeviceRowHeight, because scroll positions are computed from
// it: row 100 starts 100 * 25 = 2500 below the first.
constexpr float kDeviceRowHeight = 25, kDeviceHeaderHeight = 24;

struct PinColumn {
    const char* header;
    float width;
    float min_width;
};
// The order here must match the order in which device_pin_table_row fills its cells, and the count
// must match the 5 given to BeginTable and the entries of kMinWidths.
constexpr PinColumn kPinColumns[] = {{"Name", 180, 100}, {"Pin", 70, 50}, {"Port", 130, 70}, {"Type", 90, 70}, {"State", 70, 55}};

void header_row(const shell::UiFonts& fonts) {
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, kDeviceHeaderHeight);
    for (const auto& column : kPinColumns) {
        ImGui::TableNextColumn();
        widgets::semibold_label(fonts, 13, column.header);
    }
}

void monospace_cell(const std::string& text, const shell::UiFonts& fonts) {
    ImGui::TableNextColumn();
    ImGui::PushFont(fonts.monospace);
    ImGui::AlignTextToFramePadding();
    widgets::text_view(text);
    ImGui::PopFont();
}

void device_pin_table_row(std::size_t position, std::span<const std::size_t> rows, std::span<const model::Pin> pins,
                          std::optional<std::size_t> current_pin, const capture::WaveformHistory& history,
                          std::optional<std::size_t>& clicked_pin, const shell::UiFonts& fonts) {
    // position is the place in the filtered list, index the pin in the device. With rows {4, 9},
    // position 1 draws pin 9, and 9 is what a click reports.
    const std::size_t index = rows[position];
    const auto row = app::view::device_pin_row(pins[index], app::pin_sampled(history, index));
    ImGui::TableNextRow(0, kDeviceRowHeight);
    // An empty current_pin compares unequal to any index, so no row is tinted then.
    if (current_pin == index) {
        ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, ImGui::GetColorU32(ImGuiCol_Header));
    }
    ImGui::TableNextColumn();
    // Every row uses the label "##name"; the pushed index keeps their IDs apart.
    ImGui::PushID(static_cast<int>(index));
    // The name is never drawn selected itself: the row's background marks the current pin.
    if (ImGui::Selectable("##name", false, 0, ImVec2(0, kDeviceRowHeight - 4))) clicked_pin = index;
    widgets::name_last_item("chip.table.row." + std::to_string(index));
    ImGui::PopID();
    // Moves back to the start of the cell so the name is drawn over the empty selectable, which
    // takes the click across the cell's width.
    ImGui::SameLine(ImGui::GetStyle().FramePadding.x);
    widgets::text_view(row.name);
    monospace_cell(row.number, fonts);
    monospace_cell(row.port, fonts);
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(im_colour(row.type_colour), row.type);
    monospace_cell(row.state, fonts);
}

}  // namespace

void device_pin_table(std::span<const std::size_t> rows, std::span<const model::Pin> pins,
                      std::optional<std::size_t> current_pin, const capture::WaveformHistory& history,
                      std::optional<std::size_t>& clicked_pin, const shell::UiFonts& fonts) {
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable | ImGuiTableFlags_ScrollY |
                                  ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoKeepColumnsVisible;
    // EndTable may be called only if BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable("native-chip-view-fallback-table", 5, flags, ImVec2(0, 0))) return;
    for (const auto& column : kPinColumns) {
        ImGui::TableSetupColumn(column.header, ImGuiTableColumnFlags_WidthFixed, column.width);
    }
    // Keeps the header visible while scrolling; ImGui needs this, like the column setup, before
    // the first row.
    ImGui::TableSetupScrollFreeze(0, 1);
    constexpr float kMinWidths[] = {kPinColumns[0].min_width, kPinColumns[1].min_width, kPinColumns[2].min_width,
                                    kPinColumns[3].min_width, kPinColumns[4].min_width};
    widgets::keep_column_min_widths(kMinWidths);
    header_row(fonts);
    ImGuiListClipper clipper;
    // Given the height up front, the clipper needs no trial row to measure. A list of 500 rows
    // still scrolls over 12500 but costs only the visible ones.
    clipper.Begin(static_cast<int>(rows.size()), kDeviceRowHeight);
    while (clipper.Step()) {
        for (int position = clipper.DisplayStart; position < clipper.DisplayEnd; ++position) {
            device_pin_table_row(static_cast<std::size_t>(position), rows, pins, current_pin, history, clicked_pin, fonts);
        }
    }
    ImGui::EndTable();
}

}  // namespace qv::ui::pages::pins
