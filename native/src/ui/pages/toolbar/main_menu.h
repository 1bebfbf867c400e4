#pragma once
// The menu bar at the left of the top toolbar: File, View, Measure and Help.

#include "app/main_app.h"

namespace qv::ui::pages::toolbar {

void main_menu(app::MainApp& app);

}  // namespace qv::ui::pages::toolbar
