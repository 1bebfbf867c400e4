#pragma once
// The update window: release notes, the four steps, and the download and install permission.

#include "app/updater/updater_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::settings {

// Drawn while the update window flag is set; clears the flag when no manifest is held.
void update_window(app::UpdaterController& updates, bool chinese, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::settings
