#include "app/roads/app_workspace_roads.h"

#include "app/adapters/busy_operations.h"
#include "app/capture/capture_operations.h"
#include "app/capture/empty_capture.h"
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

bool AppWorkspaceRoads::cpu_operation_running() const { return busy_operations_mask(*app_).cpu_operation_running; }
bool AppWorkspaceRoads::scan_active() const { return app_->capture.scan_running || app_->capture.scan_session; }
void AppWorkspaceRoads::stop_scan(std::string_view text) { app::stop_scan(*app_, text, text); }
void AppWorkspaceRoads::reset_scan_status() { app::reset_scan_status(*app_); }
void AppWorkspaceRoads::empty_capture() { empty_capture_history(app_->capture); }
void AppWorkspaceRoads::forget_waveform_validation() { app_->capture.waveform_validation.reset(); }

CaptureSettings AppWorkspaceRoads::capture_settings() const {
    const CaptureState& capture = app_->capture;
    return {capture.tck_hz, capture.sample_interval_us, capture.scan_batch_size, capture.scan_buffer_capacity, capture.follow_tail};
}

void AppWorkspaceRoads::set_capture_settings(const CaptureSettings& settings) {
    CaptureState& capture = app_->capture;
    capture.tck_hz = settings.tck_hz;
    capture.sample_interval_us = settings.sample_interval_us;
    capture.scan_batch_size = settings.scan_batch_size;
    capture.scan_buffer_capacity = settings.scan_buffer_capacity;
    capture.follow_tail = settings.follow_tail;
}

capture::Waveform& AppWorkspaceRoads::main_waveform() { return app_->capture.waveform; }
const capture::Waveform& AppWorkspaceRoads::main_waveform() const { return app_->capture.waveform; }


std::optional<bool> AppWorkspaceRoads::check_selected_in_chain() {
    if (!app_->adapters.chain_report) return std::nullopt;
    const auto comparison = backends::check_capture_target_in_chain(app_->model().selected_device(), *app_->adapters.chain_report);
    return check_bsdl_idcode(*app_, comparison);
}

void AppWorkspaceRoads::show_tab(CentralTab tab) { app_->window().show_tab(tab); }

}  // namespace qv::app
