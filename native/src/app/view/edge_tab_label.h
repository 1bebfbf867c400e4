#pragma once
// How a tab of the Details edge strip writes its label: an ASCII label on one line turned a
// quarter clockwise, reading from top to bottom; any other (a Traditional Chinese label) upright,
// one character to a line, so no glyph lies on its side.

#include <string>
#include <string_view>

namespace qv::app::view {

// Every tab is this size, whatever its label.
inline constexpr float EDGE_TAB_WIDTH = 24.0f;
inline constexpr float EDGE_TAB_HEIGHT = 82.0f;

struct EdgeTabLabel {
    bool rotated = true;  // drawn a quarter turn clockwise; else upright
    std::string text;     // the upright form has its characters joined by line feeds
    friend bool operator==(const EdgeTabLabel&, const EdgeTabLabel&) = default;
};

// The translated label as the tab writes it; white space between characters is dropped.
EdgeTabLabel edge_tab_label(std::string_view translated);

}  // namespace qv::app::view
