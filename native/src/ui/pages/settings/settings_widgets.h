#pragma once
// The few shapes every Settings page repeats: a heading, a wrapped label, a small grey note.

#include <imgui.h>

#include <string_view>

#include "ui/shell/font_setup.h"
#include "ui/widgets/ui_text.h"

namespace qv::ui::pages::settings {

inline constexpr ImU32 kHeadingColour = IM_COL32(245, 245, 245, 255);
inline constexpr ImU32 kNoteGrey = IM_COL32(151, 151, 151, 255);

inline void heading(const shell::UiFonts& fonts, std::string_view english) {
    ImGui::PushFont(fonts.heading);
    widgets::coloured_text(kHeadingColour, widgets::tr(english));
    ImGui::PopFont();
}

inline void wrapped(std::string_view text) {
    ImGui::PushTextWrapPos(0.0f);
    widgets::text_view(text);
    ImGui::PopTextWrapPos();
}

inline void small_note(const shell::UiFonts& fonts, std::string_view english) {
    ImGui::PushFont(fonts.small);
    ImGui::PushTextWrapPos(0.0f);
    widgets::coloured_text(kNoteGrey, widgets::tr(english));
    ImGui::PopTextWrapPos();
    ImGui::PopFont();
}

}  // namespace qv::ui::pages::settings
