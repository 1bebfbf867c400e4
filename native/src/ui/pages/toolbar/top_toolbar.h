#pragma once
// The row across the top of the main window: product mark and name, the File menu, the status
// line, and at the right end the Cable and device button, the primary button and the
// Resolution readout.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::toolbar {

void toolbar_row(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::toolbar
