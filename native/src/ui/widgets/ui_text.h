#pragma once
// Small helpers for drawing translated texts with ImGui.

#include "i18n/translate.h"

#include <imgui.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace qv::ui::widgets {

// The text in the current UI language, as an owned string for ImGui labels.
inline std::string tr(std::string_view english) { return std::string(i18n::translate_current(english)); }

// The translated text with its "{name}" places filled.
inline std::string tr_fill(std::string_view english, std::initializer_list<i18n::FillArg> args) {
    return i18n::fill_placeholders(tr(english), args);
}

inline void text_view(std::string_view text) { ImGui::TextUnformatted(text.data(), text.data() + text.size()); }

inline void coloured_text(ImU32 colour, std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    text_view(text);
    ImGui::PopStyleColor();
}

// The coloured text wrapped at `wrap_x` (window-local; 0: the window's right edge).
inline void wrapped_coloured_text(ImU32 colour, std::string_view text, float wrap_x = 0.0f) {
    ImGui::PushTextWrapPos(wrap_x);
    coloured_text(colour, text);
    ImGui::PopTextWrapPos();
}

}  // namespace qv::ui::widgets