#pragma once
// One glyph of the built-in icon font (a private-use code point), drawn in the "icons" family
// at the given size; the colour is left to the widget. The program names its pictograms by
// their own code points; the bundled font (Lucide) has them under others, so they are looked up.

#include <string>

namespace qv::app::view {

struct IconText {
    std::string glyph;  // UTF-8, three bytes for the icon font's code points
    float size = 13;
};

IconText icon_text(char32_t code_point, float size);

// Where the bundled font keeps the pictogram the program calls `code_point`; other code points
// are their own.
char32_t bundled_icon_code(char32_t code_point);

}  // namespace qv::app::view