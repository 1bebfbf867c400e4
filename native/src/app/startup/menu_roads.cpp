// The menu's roads into the subsystems that have no controller of their own yet: MainApp hands
// itself to their operations.
#include "app/main_app.h"

#include "app/adapters/adapter_operations.h"
#include "app/adapters/busy_operations.h"
#include "app/capture/capture_operations.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/reports/reports_controller.h"
#include "app/workspace/workspace_controller.h"
#include "platform/open_dialog.h"

namespace qv::app {

view::MenuInputs MainApp::menu_inputs() const {
    view::MenuInputs in;
    in.busy = busy_operations_mask(*this);
    in.captured_samples = capture.waveform.history().samples_appended();
    in.topjtag_installed = packages().installed(FeaturePackageId::TopjtagImport);
    return in;
}

backends::SetupProgress MainApp::setup_stage() const { return workflow_stage(*this); }

bool MainApp::adapter_connected() const { return adapters.connected_adapter.has_value(); }

// File > Import BSDL and File > Apply LPF: ask for the file, then import it; nothing while busy.
void MainApp::open_bsdl_import() {
    if (busy_operations_mask(*this).any()) return;
    if (auto path = platform::show_open_dialog({"BSDL", {"bsd", "bsdl", "bsm", "txt"}})) workspace().import_bsdl_from(*path);
}

void MainApp::open_pin_assignment_import() {
    if (busy_operations_mask(*this).any()) return;
    if (auto path = platform::show_open_dialog({"Pin assignment", {"lpf", "qsf", "pin", "xdc", "ucf", "csv", "txt"}}))
        workspace().import_pin_assignment_from(*path);
}

void MainApp::open_topjtag_import() { topjtag_import_dialog(); }
void MainApp::open_recording_save() { save_recording_dialog(); }
void MainApp::open_recording_load() { request_recording_load(); }
void MainApp::validate_waveform() { run_report(ReportRequest::Validate); }
void MainApp::begin_environment_check() { start_environment_check(*this); }
void MainApp::begin_interface_tour() { onboarding().start_tour(); }
void MainApp::generate_benchmark() { onboarding().generate_performance_fixture(); }
void MainApp::open_demo_support() { onboarding().set_support_panel_open(true); }
void MainApp::detect_cables() { (void)rescan_usb_adapters(*this); }
void MainApp::begin_scan() { start_scan(*this); }

}  // namespace qv::app
