#pragma once
// One glyph of the built-in icon font (a private-use code point), drawn in the "icons" family
// at the given size; the colour is left to the widget.

#include <string>

namespace qv::app::view {

struct IconText {
    std::string glyph;  // UTF-8, three bytes for the icon font's code points
    float size = 13;
};

IconText icon_text(char32_t code_point, float size);

}  // namespace qv::app::view