// The window's ways into the workspace and project imports: each asks for the file with the
// native dialog and hands it to the import, which reports through the activity log.
#include "app/adapters/busy_operations.h"
#include "app/main_app.h"

#include "app/workspace/workspace_operations.h"
#include "platform/open_dialog.h"

namespace qv::app {

void load_workspace(MainApp& app) {
    // A CPU-package job holds the adapter; a capture or terminal is stopped by the load itself.
    if (app.busy().cpu_operation_running) return;
    if (auto path = platform::show_open_dialog({"Quellmar workspace", {"qmworkspace", "json"}})) (void)load_workspace_from(app, *path);
}

void import_pin_config(MainApp& app) {
    if (app.busy().cpu_operation_running) return;
    if (auto path = platform::show_open_dialog({"Legacy Quellmar pin configuration", {"qmconfig", "json"}}))
        (void)import_pin_config_from(app, *path);
}

}  // namespace qv::app
