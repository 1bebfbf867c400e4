#pragma once
// The Environment Check window: what this computer offers for reaching JTAG cables, read
// without touching a target, with the vendors' driver pages.

#include "app/main_app.h"

namespace qv::ui::pages::devices {

// Shown while its open flag is set; "Check again" starts the next run after the window.
void environment_check_window(app::MainApp& app);

}  // namespace qv::ui::pages::devices
