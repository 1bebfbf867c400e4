// The agent's roads into the subsystems that are still states of the window: each forwards to
// the subsystem's own operation.
#include "app/startup/main_app_roads.h"

#include "app/adapters/adapter_operations.h"
#include "app/agent/agent_controller.h"
#include "app/capture/capture_operations.h"
#include "app/adapters/cpu_cable_road.h"
#include "app/cpu/cpu_controller.h"
#include "app/cpu_debug/cpu_debug_operations.h"
#include "app/main_app.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/workspace/workspace_controller.h"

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

AdaptersState& MainAppRoads::adapters() { return app_->adapters; }
const AdaptersState& MainAppRoads::adapters() const { return app_->adapters; }
CaptureState& MainAppRoads::capture() { return app_->capture; }
const CaptureState& MainAppRoads::capture() const { return app_->capture; }
bool MainAppRoads::agreement_pending() const { return app_->onboarding().agreement_pending(); }

BusyOperations MainAppRoads::busy_operations() const { return busy_operations_mask(*app_); }

std::size_t MainAppRoads::refresh_adapters() { return qv::app::refresh_adapters(*app_); }
void MainAppRoads::log_ftdi_driver_warning() { qv::app::log_ftdi_driver_warning(*app_); }
Result<std::string, backends::ConnectError> MainAppRoads::connect_adapter() { return qv::app::connect_adapter(*app_); }
Result<std::string, backends::DisconnectError> MainAppRoads::disconnect_adapter() { return qv::app::disconnect_adapter(*app_); }
void MainAppRoads::check_physical_idcode() { qv::app::check_physical_idcode(*app_); }

std::optional<backends::CaptureStartError> MainAppRoads::refuse_unshiftable_register() {
    return qv::app::refuse_unshiftable_register(*app_);
}
void MainAppRoads::start_scan() { qv::app::start_scan(*app_); }
bool MainAppRoads::cancel_scan_start(std::string_view text) { return qv::app::cancel_scan_start(*app_, text); }
void MainAppRoads::stop_scan(std::string_view log_text, std::string_view display_text) {
    qv::app::stop_scan(*app_, log_text, display_text);
}

void MainAppRoads::stop_cpu_waveform(std::string_view base) {
    CpuCableRoad cable(*app_);
    app_->cpu().stop_waveform(base, cable);
}

std::optional<std::string> MainAppRoads::hps_chain_cable() const { return qv::app::hps_chain_cable(*app_); }
std::optional<std::string_view> MainAppRoads::check_hps_debug_read_allowed() const {
    return qv::app::check_hps_debug_read_allowed(*app_);
}
Status<std::string_view> MainAppRoads::start_hps_debug_read() { return qv::app::start_hps_debug_read(*app_); }

std::pair<std::string, std::size_t> MainAppRoads::apply_imported_bsdl(model::JtagDevice device, bool replace_same_name) {
    return app_->workspace().apply_imported_bsdl(std::move(device), replace_same_name);
}
PinAssignmentReport MainAppRoads::apply_pin_assignment(const std::filesystem::path& source,
                                                       std::span<const formats::pins::PinAssignment> entries) {
    return app_->workspace().apply_pin_assignment(source, entries);
}
Result<nlohmann::json, std::string> MainAppRoads::import_topjtag_project(const std::filesystem::path& path) {
    return app_->workspace().import_topjtag_project(path);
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
