/*
 * Fits the text to the width, lays an invisible button under the shown part for hover and clicks,
 * and paints the text straight onto the draw list. Hovering opens a tooltip with the whole text
 * when it was cut or has a click hint.
 */
#include "ui/widgets/clipped_text.h"

#include "app/view/clipped_text.h"
#include "ui/widgets/widget_names.h"

#include <algorithm>
#include <string>

namespace qv::ui::widgets {

bool clipped_text(std::string_view name, std::string_view text, float width, const ClippedTextLook& look) {
    const auto measure = [](std::string_view s) { return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x; };
    const app::view::FittedText fitted = app::view::fit_text(text, std::max(0.0f, width), measure);
    // InvisibleButton asserts on a zero size, so empty text still gets one point of width.
    const float shown_width = std::max(1.0f, measure(fitted.shown));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool clickable = !look.click_hint.empty();
    const std::string id = "##" + std::string(name);
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(shown_width, ImGui::GetTextLineHeight()));
    const bool hovered = ImGui::IsItemHovered();
    name_last_item(name);
    name_value(std::string(name) + ".clipped", fitted.clipped ? 1 : 0);
    // The draw list takes plain characters, so "##" or "%" in the text appears as written.
    ImGui::GetWindowDrawList()->AddText(at, look.colour, fitted.shown.data(), fitted.shown.data() + fitted.shown.size());
    if (hovered && (fitted.clipped || clickable)) {
        if (clickable) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40);
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        if (clickable) ImGui::TextDisabled("%s", std::string(look.click_hint).c_str());
        ImGui::PopTextWrapPos();
        const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        // Recorded before EndTooltip, while the tooltip is still the current window.
        name_rect(std::string(name) + ".whole", min, ImVec2(min.x + size.x, min.y + size.y));
        ImGui::EndTooltip();
    }
    // Without a hint the button still senses clicks, but they are not reported.
    return clickable && clicked;
}

}  // namespace qv::ui::widgets
