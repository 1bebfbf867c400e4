/*
 * Holds the side strip's fixed button table and the click rule that turns a target's open flag
 * into its next value.
 */
#include "app/view/side_tabs.h"

namespace qv::app::view {

const std::array<SideTab, 4>& side_tabs() {
    static const std::array<SideTab, 4> tabs = {{{"Pins", 0xE106, SideTabClick::Toggle},
                                                 {"Extensions", 0xE4FA, SideTabClick::Toggle},
                                                 {"Logs", 0xE45F, SideTabClick::Toggle},
                                                 {"Settings", 0xE154, SideTabClick::Open}}};
    return tabs;
}

// An Open button pressed twice leaves its target open; a Toggle button closes it again.
bool side_tab_after_click(SideTabClick click, bool open) { return click == SideTabClick::Open ? true : !open; }

}  // namespace qv::app::view
