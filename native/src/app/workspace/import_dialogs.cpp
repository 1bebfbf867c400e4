// The window's ways into the workspace and project imports: each asks for the file with the
// native dialog and hands it to the import, which reports through the activity log.
#include "app/workspace/workspace_controller.h"

#include "platform/open_dialog.h"

namespace qv::app {

void WorkspaceController::load_workspace_dialog() {
    // A CPU-package job holds the adapter; a capture or terminal is stopped by the load itself.
    if (roads_.cpu_operation_running()) return;
    if (auto path = platform::show_open_dialog({"Quellmar workspace", {"qmworkspace", "json"}})) (void)load_workspace_from(*path);
}

void WorkspaceController::import_pin_config_dialog() {
    if (roads_.cpu_operation_running()) return;
    if (auto path = platform::show_open_dialog({"Legacy Quellmar pin configuration", {"qmconfig", "json"}}))
        (void)import_pin_config_from(*path);
}

}  // namespace qv::app
