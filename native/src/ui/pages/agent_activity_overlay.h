#pragma once
// The fading list of what agents recently made the application do, over the top right corner
// of the main window.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages {

// Draws on the foreground layer; takes no input and changes nothing. True while a row shows.
bool draw_agent_activity_overlay(const app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages
