// Choosing another device model, and the Import BSDL and pin-assignment actions of the window
// (busy test, then the file dialog). A new model starts the waveform afresh.
#include "app/main_app.h"

#include "app/waveform/empty_capture.h"
#include "backends/device_identity.h"
#include "i18n/translate.h"
#include "platform/open_dialog.h"

namespace qv::app {

void MainApp::select_device(std::size_t index) {
    if (index >= model.devices.size() || index == model.selected_device_index) return;
    reset_scan_status();
    model.selected_device_index = index;
    empty_capture_history(capture);
    adapters.chain_result.reset();  // the hardware error notice belonged to the previous model
    window.status_text = i18n::translate_fill(chinese(), "Selected {device}; waveform cleared", {{"device", selected_device().name}});
}

void MainApp::import_bsdl_dialog() {
    if (busy_operations_mask(*this).any()) return;
    if (auto path = platform::show_open_dialog({"BSDL", {"bsd", "bsdl", "bsm", "txt"}})) import_bsdl_from(*path);
}

void MainApp::import_pin_assignment_dialog() {
    if (busy_operations_mask(*this).any()) return;
    if (auto path = platform::show_open_dialog({"Pin assignment", {"lpf", "qsf", "pin", "xdc", "ucf", "csv", "txt"}}))
        import_pin_assignment_from(*path);
}

}  // namespace qv::app
