#pragma once
// The Terminal tab: toolbar on top, command row at the bottom, the macro editor on the right
// while it is shown, and the output in the middle.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::terminal {

void terminal_page(app::MainApp& app, const shell::UiFonts& fonts);

// The parts, each in its own file.
void terminal_toolbar(app::MainApp& app, const shell::UiFonts& fonts);
void terminal_command_panel(app::MainApp& app, const shell::UiFonts& fonts);
void macro_editor_panel(app::MainApp& app, const shell::UiFonts& fonts);
// Draws the output; true when the view is scrolled away from its newest line.
bool terminal_output_view(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::terminal
