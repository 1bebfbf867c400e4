/*
 * Carries the workspace controller's requests into the rest of the application, to the capture,
 * the adapters, the model and the window. MainApp's accessors re-point the roads at the current
 * application object before they hand the controller out, and the roads work through that pointer.
 * Code that moves the application must therefore fetch the controller through the accessor again
 * before using it.
 */
#include "app/roads/app_workspace_roads.h"

#include "app/adapters/adapters_controller.h"
#include "app/capture/capture_controller.h"
#include "app/main_app.h"
#include "app/workspace/workspace_controller.h"
#include "backends/device_identity.h"

namespace qv::app {

WorkspaceController& MainApp::workspace() {
    workspace_roads_->reach(*this);
    return *workspace_;
}

const WorkspaceController& MainApp::workspace() const {
    workspace_roads_->reach(*this);
    return *workspace_;
}

bool AppWorkspaceRoads::cpu_operation_running() const { return app_->busy().cpu_operation_running; }
// Either flag is enough, so an open scan session counts as active even while no scan is running.
bool AppWorkspaceRoads::scan_active() const {
    const CaptureState& capture = app_->capture().state();
    return capture.scan_running || capture.scan_session;
}
void AppWorkspaceRoads::stop_scan(std::string_view text) { app_->capture().stop_scan(app_->model().selected_device(), text, text); }
void AppWorkspaceRoads::reset_scan_status() { app_->capture().reset_scan_status(); }
void AppWorkspaceRoads::empty_capture() { app_->capture().empty_history(); }
void AppWorkspaceRoads::forget_waveform_validation() { app_->capture().set_waveform_validation(std::nullopt); }

CaptureSettings AppWorkspaceRoads::capture_settings() const { return app_->capture().settings(); }

void AppWorkspaceRoads::set_capture_settings(const CaptureSettings& settings) { app_->capture().settings() = settings; }

capture::Waveform& AppWorkspaceRoads::main_waveform() { return app_->capture().waveform(); }
const capture::Waveform& AppWorkspaceRoads::main_waveform() const { return app_->capture().waveform(); }


// Without a chain report there is nothing to compare, and nullopt says so. Otherwise the capture
// is aimed at the selected device first, and the comparison with the report then goes through the
// capture's own BSDL IDCODE check.
std::optional<bool> AppWorkspaceRoads::check_selected_in_chain() {
    if (!app_->adapters().state().chain_report) return std::nullopt;
    app_->capture().aim_chain_at(app_->model().selected_device());
    const auto& chain = app_->adapters().state().chain_report;
    const auto comparison = backends::check_capture_target_in_chain(app_->model().selected_device(), *chain);
    return app_->capture().check_bsdl_idcode(comparison);
}

void AppWorkspaceRoads::show_tab(CentralTab tab) { app_->window().show_tab(tab); }

}  // namespace qv::app
