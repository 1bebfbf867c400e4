#pragma once
// The Settings window's workspace row: save and load the whole bench set-up, and import an
// older pin configuration into the selected device.

#include "app/workspace/workspace_controller.h"

namespace qv::ui::pages::settings {

// "Save Workspace", "Load Workspace" and "Import legacy Pin Config…", left to right; never
// disabled (each action checks what it may disturb). A click acts in the same frame.
void workspace_settings_section(app::WorkspaceController& workspace);

}  // namespace qv::ui::pages::settings
