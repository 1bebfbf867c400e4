// Choosing another device model, and the Import BSDL and pin-assignment actions of the window
// (busy test, then the file dialog). A new model starts the waveform afresh.
#include "app/adapters/busy_operations.h"
#include "app/main_app.h"

#include "app/capture/capture_operations.h"
#include "app/workspace/workspace_operations.h"
#include "backends/device_identity.h"
#include "i18n/translate.h"
#include "platform/open_dialog.h"

namespace qv::app {

void select_device(MainApp& app, std::size_t index) {
    if (index >= app.model.devices.size() || index == app.model.selected_device_index) return;
    app.capture().reset_scan_status();
    app.model.selected_device_index = index;
    app.capture().empty_history();
    app.adapters().set_chain_result(std::nullopt);  // the hardware error notice belonged to the previous model
    app.services().set_status_text(i18n::translate_fill(app.chinese(), "Selected {device}; waveform cleared", {{"device", selected_device(app).name}}));
}

void import_bsdl_dialog(MainApp& app) {
    if (app.busy().any()) return;
    if (auto path = platform::show_open_dialog({"BSDL", {"bsd", "bsdl", "bsm", "txt"}})) import_bsdl_from(app, *path);
}

void import_pin_assignment_dialog(MainApp& app) {
    if (app.busy().any()) return;
    if (auto path = platform::show_open_dialog({"Pin assignment", {"lpf", "qsf", "pin", "xdc", "ucf", "csv", "txt"}}))
        import_pin_assignment_from(app, *path);
}

}  // namespace qv::app
