#pragma once
// The pin views' entries of the View menu: the "Pin panel" switch and the "Bus View" submenu.

#include "app/main_app.h"

namespace qv::ui::pages::pins {

// The entries alone, drawn inside an open View menu.
void pin_view_menu_items(app::MainApp& app);
// A "View" button of the top menu row whose popup holds those entries.
void pin_views_menu(app::MainApp& app);

}  // namespace qv::ui::pages::pins
