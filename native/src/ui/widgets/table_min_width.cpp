/*
 * Widens the current table's columns that fall below their minimum, and does nothing outside a
 * table.
 */
#include "ui/widgets/table_min_width.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace qv::ui::widgets {

void keep_column_min_widths(std::span<const float> mins) {
    ImGuiTable* table = ImGui::GetCurrentTable();
    if (!table) return;
    // Stops at the shorter of the two counts, so columns beyond the end of mins have no minimum.
    for (int i = 0; i < table->ColumnsCount && i < static_cast<int>(mins.size()); ++i) {
        const ImGuiTableColumn& column = table->Columns[i];
        if (column.WidthRequest > 0 && column.WidthRequest < mins[static_cast<std::size_t>(i)]) {
            ImGui::TableSetColumnWidth(i, mins[static_cast<std::size_t>(i)]);
        }
    }
}

}  // namespace qv::ui::widgets
