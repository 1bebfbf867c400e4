#pragma once
// A label in the application's semibold face at any size: the text marked strong.

#include "ui/shell/font_setup.h"

#include <imgui.h>

#include <string_view>

namespace qv::ui::widgets {

// Width the label takes.
float semibold_width(const shell::UiFonts& fonts, float size, std::string_view text);
// Takes a line of the frame's height (so it centres among framed widgets) and draws the text in
// the style's text colour.
void semibold_label(const shell::UiFonts& fonts, float size, std::string_view text);
// The same, centred in a box of the given size.
void semibold_in_box(const shell::UiFonts& fonts, float size, std::string_view text, ImVec2 box);

}  // namespace qv::ui::widgets
