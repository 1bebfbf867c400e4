#pragma once
// A selectable row that shows user text (pin names, Bus names): the text is drawn over an
// unlabelled Selectable, so it is never read as a label, an id or a format.

#include <imgui.h>

#include <string>
#include <string_view>

namespace qv::ui::widgets {

// `id` keeps the row apart from its neighbours; a width of 0 spans the available width.
inline bool user_text_selectable(std::string_view id, std::string_view text, bool selected, float width = 0.0f) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const std::string hidden = "##" + std::string(id);
    const bool clicked = ImGui::Selectable(hidden.c_str(), selected, 0, ImVec2(width, 0.0f));
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text.data(), text.data() + text.size());
    return clicked;
}

}  // namespace qv::ui::widgets
