#pragma once
// The fading list of what agents recently made the application do, in the free room of the
// top toolbar and the tab row, clear of controls, popups and tooltips.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages {

// Draws on the foreground layer; takes no input and changes nothing. True while a row is due.
bool draw_agent_activity_overlay(const app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages
