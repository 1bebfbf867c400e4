#pragma once
// The Extensions window: the package catalogue with one card per feature package.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::extensions {

// Drawn while the side strip's Extensions button holds it open; an open-a-tab request selects
// the tab and closes the window in the same frame.
void extensions_window(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::extensions
