#pragma once
// A text that reads as a web link: blue, underlined while hovered, with the hand cursor.

#include <string_view>

namespace qv::ui::widgets {

// True on a click. `id` keeps the widget apart from others with the same text.
bool link_button(std::string_view text, std::string_view id);

}  // namespace qv::ui::widgets
