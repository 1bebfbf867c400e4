// The menu's roads into the subsystems that have no controller of their own yet: MainApp hands
// itself to their operations.
#include "app/main_app.h"

#include "app/onboarding/onboarding_controller.h"
#include "app/reports/reports_controller.h"
#include "app/workspace/workspace_controller.h"
#include "formats/bsdl/bsdl_reader.h"
#include "platform/open_dialog.h"

namespace qv::app {

// Gathers a snapshot for the menu; it does not follow later changes, so it has to be built again
// whenever the menu needs current values.
view::MenuInputs MainApp::menu_inputs() const {
    view::MenuInputs in;
    in.busy = busy();
    in.captured_samples = capture_->waveform().history().samples_appended();
    in.topjtag_installed = packages().installed(FeaturePackageId::TopjtagImport);
    return in;
}

// The capture works out the stage, but whether the pin step was skipped is known only to the
// window, so it is passed in.
backends::SetupProgress MainApp::setup_stage() const {
    return capture_->workflow_stage(model_->selected_device(), window_->pin_step_skipped());
}

bool MainApp::adapter_connected() const { return adapters_->state().connected_adapter.has_value(); }

// File > Import BSDL and File > Apply LPF: ask for the file, then import it; nothing while busy.
void MainApp::open_bsdl_import() {
    // Checked before the dialog opens, so a busy application does not ask for a file it would not
    // import.
    if (busy().any()) return;
    // The dialog takes owned strings, so the reader's extension list is copied into them. A
    // cancelled dialog returns no path and nothing is imported.
    const std::vector<std::string> extensions(formats::bsdl::kBsdlExtensions.begin(), formats::bsdl::kBsdlExtensions.end());
    if (auto path = platform::show_open_dialog({"BSDL", extensions})) workspace().import_bsdl_from(*path);
}

void MainApp::open_pin_assignment_import() {
    if (busy().any()) return;
    // As above, the import runs only when a path was chosen.
    if (auto path = platform::show_open_dialog({"Pin assignment", {"lpf", "qsf", "pin", "xdc", "ucf", "csv", "txt"}}))
        workspace().import_pin_assignment_from(*path);
}

void MainApp::open_topjtag_import() { topjtag_import_dialog(); }
void MainApp::open_recording_save() { save_recording_dialog(); }
void MainApp::open_recording_load() { request_recording_load(); }
// Validation is one of the report requests, so it takes the same route as the other reports.
void MainApp::validate_waveform() { run_report(ReportRequest::Validate); }
void MainApp::begin_environment_check() { adapters_->start_environment_check(); }
void MainApp::begin_interface_tour() { onboarding().start_tour(); }
void MainApp::generate_benchmark() { onboarding().generate_performance_fixture(); }
void MainApp::open_demo_support() { onboarding().set_support_panel_open(true); }
// The result is dropped on purpose: this menu entry has no use for it.
void MainApp::detect_cables() { (void)adapters_->rescan_usb_adapters(); }
// The scan reaches the rest of the application through these roads. Taking them from roads()
// points them at this MainApp first, which a stored reference would not do after a move.
void MainApp::begin_scan() { capture_->start_scan(roads()); }

}  // namespace qv::app
