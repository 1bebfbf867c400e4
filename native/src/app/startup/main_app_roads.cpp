// The roads from the capture to the subsystems that have no controller yet: MainApp builds them
// for each capture step, so the capture holds no reference into the application.
#include "app/main_app.h"

#include "app/capture/capture_operations.h"
#include "app/cpu/cpu_operations.h"
#include "app/recording/recording_controller.h"

namespace qv::app {

BusyOperations MainApp::busy() const {
    const bool file_job = recording_->save_pending() || recording_->load_pending();
    return capture_->busy(file_job);
}

model::JtagDevice& MainApp::CaptureRoadsHere::selected_device() const { return app::selected_device(app_); }

bool MainApp::CaptureRoadsHere::waveform_file_running() const { return app_.busy().waveform_file_running; }

void MainApp::CaptureRoadsHere::open_support_panel() const { app_.onboarding.support_panel.open = true; }

void MainApp::CaptureRoadsHere::show_waveform_tab() const { app_.window.central_tab = CentralTab::Waveform; }

void MainApp::CaptureRoadsHere::adapter_connection_closed() const {
    drop_cpu_profile(app_);
    forget_cpu_attempts(app_);
}

void MainApp::CaptureRoadsHere::chain_identified(const backends::ChainScanReport& report) const {
    pair_cpu_profile_with_chain(app_, report);
}

}  // namespace qv::app
