// The roads into the subsystems that are still states of the window, for the agent and the
// capture: each forwards to the subsystem's own operation.
#include "app/startup/main_app_roads.h"

#include "app/agent/agent_controller.h"
#include "app/cpu/cpu_operations.h"
#include "app/cpu/cpu_package_status.h"
#include "app/main_app.h"
#include "app/recording/recording_controller.h"
#include "app/workspace/workspace_operations.h"

namespace qv::app {

AgentController& MainApp::agent() {
    roads_->follow(*this);
    return *agent_;
}

const AgentController& MainApp::agent() const {
    // Only re-pointed: the roads change nothing through a const agent.
    roads_->follow(const_cast<MainApp&>(*this));
    return *agent_;
}

const CaptureRoads& MainApp::roads() {
    roads_->follow(*this);
    return roads_->capture_roads();
}

BusyOperations MainApp::busy() const {
    const bool file_job = recording_->save_pending() || recording_->load_pending();
    return capture_->busy(file_job);
}

const CpuState& MainAppRoads::cpu() const { return app_->cpu; }
bool MainAppRoads::agreement_pending() const { return app_->onboarding.agreement_pending; }

model::JtagDevice& MainAppRoads::selected_device() const { return app_->model().selected_device(); }
bool MainAppRoads::waveform_file_running() const { return app_->busy().waveform_file_running; }
void MainAppRoads::open_support_panel() const { app_->onboarding.support_panel.open = true; }
void MainAppRoads::show_waveform_tab() const { app_->window().show_tab(CentralTab::Waveform); }
void MainAppRoads::adapter_connection_closed() const {
    drop_cpu_profile(*app_);
    forget_cpu_attempts(*app_);
}
void MainAppRoads::chain_identified(const backends::ChainScanReport& report) const { pair_cpu_profile_with_chain(*app_, report); }

void MainAppRoads::report_cpu_package_unavailable() { qv::app::report_cpu_package_unavailable(*app_); }
void MainAppRoads::check_cpu_waveform_start() { qv::app::check_cpu_waveform_start(*app_); }
void MainAppRoads::stop_cpu_waveform(std::string_view base) { qv::app::stop_cpu_waveform(*app_, base); }
nlohmann::json MainAppRoads::cpu_package_status_json() const { return qv::app::cpu_package_status_json(*app_); }

std::pair<std::string, std::size_t> MainAppRoads::apply_imported_bsdl(model::JtagDevice device, bool replace_same_name) {
    return qv::app::apply_imported_bsdl(*app_, std::move(device), replace_same_name);
}
PinAssignmentReport MainAppRoads::apply_pin_assignment(const std::filesystem::path& source,
                                                       std::span<const formats::pins::PinAssignment> entries) {
    return qv::app::apply_pin_assignment(*app_, source, entries);
}
Result<nlohmann::json, std::string> MainAppRoads::import_topjtag_project(const std::filesystem::path& path) {
    return qv::app::import_topjtag_project(*app_, path);
}

std::optional<std::string> MainAppRoads::request_waveform_load(const std::filesystem::path& path,
                                                               recording::WaveformLoadTarget target) {
    return app_->request_waveform_load(path, target);
}
std::optional<std::string> MainAppRoads::start_recording_save(const std::filesystem::path& path, platform::ExistingTarget existing) {
    return app_->start_recording_save(path, existing);
}
Result<std::uint64_t, std::string> MainAppRoads::export_waveform_file(bool vcd, const std::filesystem::path& path,
                                                                      platform::ExistingTarget existing) {
    return app_->export_waveform_file(vcd, path, existing);
}
Result<std::filesystem::path, std::string> MainAppRoads::request_waveform_screenshot_report(const std::filesystem::path& output,
                                                                                            bool cpu_package) {
    return app_->request_waveform_screenshot_report(output, cpu_package);
}

}  // namespace qv::app
