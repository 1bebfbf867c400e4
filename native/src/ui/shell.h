#pragma once
// The GUI shell: opens the main window, builds MainApp, runs one frame per wake-up on the UI
// thread until the window closes, then runs MainApp::on_exit.

#include "common/result.h"
#include "foundation/process_entry.h"

#include <string>

namespace qv::ui {

// Error value: why the window could not be opened.
Status<std::string> run_main_window(const WindowOptions& options);

}  // namespace qv::ui
