#pragma once
// The Terminal tab's buttons: an icon glyph of the icon font, then an optional label, drawn as
// one item so rows can be measured and laid out from the right.

#include "ui/shell/font_setup.h"

#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv::ui::pages::terminal {

struct IconButtonLook {
    bool enabled = true;
    bool selected = false;
    bool frame_always = true;  // otherwise framed only while hovered, pressed or selected
    ImU32 glyph_colour = 0;    // 0: the text colour
    ImU32 fill = 0;            // 0: the theme's button colour
    ImU32 border = 0;          // 0: none
    ImVec2 min_size{0, 0};
};

float icon_button_width(const shell::UiFonts& fonts, char32_t glyph, float glyph_size, std::string_view label);

// True when clicked (never while disabled). `name` names the widget for the GUI tests.
bool icon_button(const char* id, std::string_view name, const shell::UiFonts& fonts, char32_t glyph, float glyph_size,
                 std::string_view label, const IconButtonLook& look = {});

// The hover text of the last item, shown also while it is disabled.
void item_hover_text(std::string_view text);

ImU32 hex_colour(unsigned rgb);

}  // namespace qv::ui::pages::terminal

namespace qv::ui::pages::terminal {

// A text field bound to a std::string; `history` (optional) answers the Up and Down keys with
// the text to put in the field. Returns true when Enter was pressed.
using HistoryKey = std::function<std::optional<std::string>(bool up)>;
bool string_input(const char* id, std::string& text, const char* hint, float width, const HistoryKey& history);
// A multi-line text editor bound to a std::string.
void string_editor(const char* id, std::string& text, ImVec2 size);

}  // namespace qv::ui::pages::terminal
