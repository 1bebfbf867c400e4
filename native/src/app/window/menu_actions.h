#pragma once
// The menu bar's side in the application: the busy facts its menus read, and what each entry
// does when it is chosen. Shared by the setup guide's buttons that start the same actions.

#include "app/view/main_menu.h"
#include "app/view/setup_guide.h"

namespace qv::app {

class MainApp;

view::MenuInputs menu_inputs(const MainApp& app);

// Runs the entry's action (a dialog, a job, a window); an entry no longer allowed does nothing.
void run_menu_action(MainApp& app, view::MenuAction action);

// Help > Environment Check and the setup guide's button: the window opens and a check starts
// unless one runs.
void open_environment_check(MainApp& app);

// Help > Setup Guide: the Waveform tab shows the setup guide, even with a model or a waveform
// loaded, until the guide's Close is clicked.
void open_setup_guide(MainApp& app);

// The status line's "JTAG details": the system log opens on the error's log lines.
void open_jtag_details(MainApp& app);

// A setup-guide step's button; a button no longer allowed does nothing.
void run_quick_action(MainApp& app, view::QuickAction action);

}  // namespace qv::app
