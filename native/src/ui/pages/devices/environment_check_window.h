#pragma once
// The Environment Check window: what this computer offers for reaching JTAG cables, read
// without touching a target, with the vendors' driver pages.

#include "app/adapters/adapters_controller.h"
#include "app/adapters/busy_operations.h"
#include "app/window/window_controller.h"

namespace qv::ui::pages::devices {

// Shown while its open flag is set; "Check again" starts the next run after the window.
void environment_check_window(app::WindowController& window, app::AdaptersController& adapters, app::BusyOperations busy);

}  // namespace qv::ui::pages::devices
