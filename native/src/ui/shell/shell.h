#pragma once
// The GUI shell: opens the main window, starts the application, runs one frame per wake-up on the
// UI thread until the window closes, then lets the application exit.

#include "base/result.h"
#include "app/startup/process_entry.h"

#include <string>

namespace qv::ui::shell {

// Error value: why the window could not be opened.
Status<std::string> run_main_window(const app::WindowOptions& options);

}  // namespace qv::ui::shell