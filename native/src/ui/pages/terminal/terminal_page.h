#pragma once
// The Terminal tab: toolbar on top, command row at the bottom, the macro editor on the right
// while it is shown, and the output in the middle.

#include "app/shared_services.h"
#include "app/terminal/terminal_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::terminal {

void terminal_page(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts);

// The parts, each in its own file. The services carry the activity log the toolbar and the
// macro run report to, and the language the texts are filled in.
void terminal_toolbar(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts);
void terminal_command_panel(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts);
void macro_editor_panel(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts);
// Draws the output; true when the view is scrolled away from its newest line.
bool terminal_output_view(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::terminal
