#pragma once
// File-menu entries of the project files, drawn inside the open File menu: the recording's
// Save .QM and Load .QM, and the workspace, legacy pin configuration and TopJTAG imports.

#include "app/main_app.h"

namespace qv::ui::pages::toolbar {

void recording_file_menu_items(app::MainApp& app);
// All of them, the recording's first.
void project_file_menu_items(app::MainApp& app);

}  // namespace qv::ui::pages::toolbar
