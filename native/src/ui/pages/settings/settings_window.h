#pragma once
// The Settings window, while its flag is set: a tab column on the left and the chosen page in a
// scroll area of its own on the right.

#include "app/settings/settings_controller.h"
#include "app/window/window_controller.h"
#include "ui/shell/font_setup.h"

#include <functional>

namespace qv::ui::pages::settings {

// draw_page draws the page of a tab (each page draws its own subsystem).
void settings_window(app::SettingsController& settings, app::WindowController& window,
                     const std::function<void(app::view::SettingsTab)>& draw_page);

}  // namespace qv::ui::pages::settings
