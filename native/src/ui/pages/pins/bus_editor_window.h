#pragma once
// The New/Edit Bus window: drawn each frame while the editor is open, against the device its
// Bus belongs to; its result (save, delete, cancel) is applied after the window.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::pins {

void bus_editor_window(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
