#pragma once
// The few shapes every Settings page repeats: a heading, a wrapped label, a small grey note.

#include <imgui.h>

#include <string_view>

#include "ui/shell/font_setup.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"

namespace qv::ui::pages::settings {

inline void heading(const shell::UiFonts& fonts, std::string_view english) {
    ImGui::PushFont(fonts.heading);
    widgets::coloured_text(widgets::kTitleText, widgets::tr(english));
    ImGui::PopFont();
}

inline void wrapped(std::string_view text) {
    ImGui::PushTextWrapPos(0.0f);
    widgets::text_view(text);
    ImGui::PopTextWrapPos();
}

inline void small_note(const shell::UiFonts& fonts, std::string_view english) {
    ImGui::PushFont(fonts.small);
    widgets::wrapped_coloured_text(widgets::kLabelText, widgets::tr(english));
    ImGui::PopFont();
}

}  // namespace qv::ui::pages::settings
