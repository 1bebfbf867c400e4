#pragma once
// How wide ImGui draws a button for a label, for rows that place their buttons before drawing them.

#include <string_view>

namespace qv::ui::widgets {

// The label's text at the current font (up to any "##" id part) and the frame's padding on both
// sides: the width ImGui::Button takes for it at its natural size.
float button_width(std::string_view label);

}  // namespace qv::ui::widgets
