#pragma once
// The compare window's roads into the rest of the program: the pane's open dialog, the frame's
// polling of both panes while the package is installed, and its reset when the package goes.

#include "app/compare/waveform_compare.h"

namespace qv::app {

class MainApp;

// "Load waveform file": the open dialog, then the pane's load. Cancelling changes nothing.
void compare_load_dialog(MainApp& app, CompareSide side);
// The frame's phase: both panes' load messages, only while the package is installed.
void poll_compare_window_loads(MainApp& app);

}  // namespace qv::app
