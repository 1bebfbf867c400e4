#pragma once
// The menu bar at the left of the top toolbar: File, View, Measure and Help.

#include "app/menu/menu_actions.h"
#include "app/shared_services.h"
#include "app/window/window_controller.h"

#include <functional>

namespace qv::ui::pages::toolbar {

// bus_view_entry draws the View menu's Bus View submenu (the pins' own page).
void main_menu(app::MenuActions& menu, app::WindowController& window, app::SharedServices& services,
               const std::function<void()>& bus_view_entry);

}  // namespace qv::ui::pages::toolbar
