#pragma once
// The Settings window, while its flag is set: a tab column on the left and the chosen page in a
// scroll area of its own on the right.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::settings {

void settings_window(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::settings
