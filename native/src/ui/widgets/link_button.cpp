/*
 * An invisible button of the text's size handles hover and clicks, and the text is then painted at
 * the position saved before the button moved the cursor.
 */
#include "ui/widgets/link_button.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace qv::ui::widgets {

bool link_button(std::string_view text, std::string_view id) {
    const std::string label(text);
    const ImVec2 size = ImGui::CalcTextSize(label.c_str());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Each side is at least 1 because InvisibleButton asserts on a zero size, which empty text
    // would give in width.
    const bool clicked = ImGui::InvisibleButton(std::string(id).c_str(), ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    const ImU32 colour = hovered ? IM_COL32(147, 197, 253, 255) : IM_COL32(96, 165, 250, 255);
    auto* draw = ImGui::GetWindowDrawList();
    draw->AddText(at, colour, label.c_str());
    if (hovered) draw->AddLine(ImVec2(at.x, at.y + size.y), ImVec2(at.x + size.x, at.y + size.y), colour);
    return clicked;
}

}  // namespace qv::ui::widgets
