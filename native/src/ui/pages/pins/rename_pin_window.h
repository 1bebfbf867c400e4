#pragma once
// The "Rename pin" window: one text field for the pin's display name, with "Use original",
// "Apply" and "Cancel"; shown while a rename is pending.

#include "app/main_app.h"

namespace qv::ui::pages::pins {

void rename_pin_window(app::MainApp& app);

}  // namespace qv::ui::pages::pins
