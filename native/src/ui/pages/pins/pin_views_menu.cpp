/*
 * Draws the View menu's pin entries, either inside a menu the caller has open or behind a "View"
 * button with its own popup. The popup route ends in the same item function, so both show one
 * list.
 */
#include "ui/pages/pins/pin_views_menu.h"

#include "ui/pages/pins/bus_view_menu.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::pins {

void pin_view_menu_items(app::MainApp& app) {
    ImGui::MenuItem((widgets::tr("Pin panel") + "##pin-panel").c_str(), nullptr, &app.window.pins_drawer_open);
    widgets::name_last_item("menu.view.pin_panel");
    ImGui::Separator();
    // The busy check covers the bus entry alone; the panel switch above stays usable while the CPU
    // is busy.
    ImGui::BeginDisabled(app.cpu_busy());
    bus_view_menu_entry(app);
    ImGui::EndDisabled();
}

void pin_views_menu(app::MainApp& app) {
    ImGui::SameLine();
    if (ImGui::Button((widgets::tr("View") + "##menu-view").c_str())) ImGui::OpenPopup("menu-view-popup");
    widgets::name_last_item("menu.view");
    if (!ImGui::BeginPopup("menu-view-popup")) return;
    pin_view_menu_items(app);
    ImGui::EndPopup();
}

}  // namespace qv::ui::pages::pins
