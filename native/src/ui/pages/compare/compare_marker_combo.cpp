/*
 * Draws a combo box for choosing one of three marker slots and writes the chosen index straight
 * into the caller's variable. The closed box and its entries take their text from the same
 * function, so they read alike.
 */
#include "ui/pages/compare/compare_marker_combo.h"

#include "app/view/compare_window.h"
#include "ui/widgets/widget_names.h"
#include "waveform/compare_alignment.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace qv::ui::pages::compare {
namespace {

// The list: one entry per slot, the chosen one selected; choosing it again changes nothing.
void compare_marker_entries(std::string_view id, std::string_view side_label, std::size_t& slot) {
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string text = waveform::compare_marker_text(side_label, k);
        // The slot changes while the list is still being drawn: picking entry 0 when 2 was chosen
        // already shows 2 unselected in this frame.
        if (ImGui::Selectable(text.c_str(), k == slot) && k != slot) slot = k;
        widgets::name_last_item(std::string(id) + "." + std::string(waveform::compare_marker_letter(k)));
    }
}

}  // namespace

// Also called by the row that holds the box, so the width reserved there equals the width drawn.
float compare_marker_combo_width(std::string_view side_label, std::size_t slot) {
    // 58 points at least; a longer side label ("Bottom", a translation) still shows whole.
    const std::string closed = waveform::compare_marker_text(side_label, slot);
    // Text, the square arrow button and the padding on both sides: 60 + 20 + 2 * 4 = 88.
    const float fit = ImGui::CalcTextSize(closed.c_str()).x + ImGui::GetFrameHeight() + ImGui::GetStyle().FramePadding.x * 2;
    return std::max(app::view::COMPARE_MARKER_COMBO_WIDTH, fit);
}

void compare_marker_combo(std::string_view id, std::string_view side_label, std::size_t& slot) {
    const std::string key = "##" + std::string(id);
    const std::string closed = waveform::compare_marker_text(side_label, slot);
    ImGui::SetNextItemWidth(compare_marker_combo_width(side_label, slot));
    const bool open = ImGui::BeginCombo(key.c_str(), closed.c_str(), ImGuiComboFlags_HeightSmall);
    // Named before the entries are drawn, since each of them becomes the last item in turn.
    widgets::name_last_item(id);
    // ImGui wants EndCombo just when BeginCombo returned true.
    if (!open) return;
    compare_marker_entries(id, side_label, slot);
    ImGui::EndCombo();
}

}  // namespace qv::ui::pages::compare
