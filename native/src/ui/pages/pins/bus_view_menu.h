#pragma once
// The "Bus View" submenu: "New Bus…" and, when the selected device has Buses, "Edit Bus" with
// one entry per Bus. Drawn inside an open menu or popup.

#include "app/main_app.h"

namespace qv::ui::pages::pins {

void bus_view_menu_entry(app::MainApp& app);

}  // namespace qv::ui::pages::pins
