#pragma once
// Text placed by an anchor point on a draw list, for the ruler, the strip and the status row.

#include <imgui.h>

#include <cfloat>
#include <string_view>

namespace qv::ui::pages::waveform_view {

enum class TextAnchor : unsigned char { LeftTop, LeftCentre, CentreCentre };

// The box the text takes in `font` (ImGui's current font when null) scaled to `size`, unwrapped.
inline ImVec2 text_size(ImFont* font, float size, std::string_view text) {
    if (font == nullptr) font = ImGui::GetFont();
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

inline void anchored_text(ImDrawList* draw, ImFont* font, float size, ImVec2 at, TextAnchor anchor, ImU32 colour,
                          std::string_view text) {
    const ImVec2 extent = text_size(font, size, text);
    ImVec2 pos = at;
    if (anchor != TextAnchor::LeftTop) pos.y -= extent.y * 0.5f;
    if (anchor == TextAnchor::CentreCentre) pos.x -= extent.x * 0.5f;
    draw->AddText(font, size, pos, colour, text.data(), text.data() + text.size());
}

}  // namespace qv::ui::pages::waveform_view
