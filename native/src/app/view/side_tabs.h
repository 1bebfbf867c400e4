#pragma once
// The four buttons of the left side strip, top to bottom, and what a click does to the flag
// of each one's target.

#include <array>
#include <string_view>

namespace qv::app::view {

// Toggle opens and closes its target; Open only opens it (the target closes itself).
enum class SideTabClick : unsigned char { Toggle, Open };

struct SideTab {
    std::string_view label;  // English tooltip, shown through translate
    char32_t glyph;
    SideTabClick click;
};

// Pins, Extensions, Logs, Settings.
const std::array<SideTab, 4>& side_tabs();

bool side_tab_after_click(SideTabClick click, bool open);

}  // namespace qv::app::view
