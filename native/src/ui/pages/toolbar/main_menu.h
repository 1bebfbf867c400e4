#pragma once
// The main menu of the top toolbar (for now the File menu with Import BSDL).

#include "app/main_app.h"

namespace qv::ui::pages::toolbar {

void main_menu(app::MainApp& app);

}  // namespace qv::ui::pages::toolbar
