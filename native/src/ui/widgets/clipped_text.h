#pragma once
// One line of text cut to its room with an ellipsis; hovered, a cut text shows whole.

#include <imgui.h>

#include <string_view>

#include "ui/widgets/text_colours.h"

namespace qv::ui::widgets {

struct ClippedTextLook {
    ImU32 colour = kLabelText;
    // Shown under the whole text on hover; empty: none. With a hint the text is a button.
    std::string_view click_hint;
};

// Draws `text` at the cursor, at most `width` wide, as one item; true when clicked. The GUI tests
// find it by `name`, its whole text on hover by `name` + ".whole" and whether it was cut by the
// value `name` + ".clipped".
bool clipped_text(std::string_view name, std::string_view text, float width, const ClippedTextLook& look);

}  // namespace qv::ui::widgets
