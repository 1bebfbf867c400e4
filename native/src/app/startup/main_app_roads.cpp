// The roads into the subsystems that are still states of the window, for the agent and the
// capture: each forwards to the subsystem's own operation.
#include "app/startup/main_app_roads.h"

#include <utility>

#include "app/agent/agent_controller.h"
#include "app/adapters/cpu_cable_road.h"
#include "app/cpu/cpu_controller.h"
#include "app/main_app.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/workspace/workspace_controller.h"
#include "app/recording/recording_controller.h"

namespace qv::app {

// Renews the roads' pointer before the agent can use it. A reference kept across a move of MainApp
// would leave the agent's roads pointing at the old object until this is called again. roads_ must
// exist, so this works only once create has built it.
AgentController& MainApp::agent() {
    roads_->follow(*this);
    return *agent_;
}

const AgentController& MainApp::agent() const {
    // Only re-pointed: the roads change nothing through a const agent.
    roads_->follow(const_cast<MainApp&>(*this));
    return *agent_;
}

// The capture's side of the roads is a private base of MainAppRoads, so capture_roads() is the way
// to reach it. The pointer is renewed first, as for the agent.
const CaptureRoads& MainApp::roads() {
    roads_->follow(*this);
    return roads_->capture_roads();
}

// A pending save and a pending load count as one file job. The recording knows about those and the
// capture about the rest, so the capture puts the full answer together.
BusyOperations MainApp::busy() const {
    const bool file_job = recording_->save_pending() || recording_->load_pending();
    return capture_->busy(file_job);
}

bool MainAppRoads::agreement_pending() const { return app_->onboarding().agreement_pending(); }

// The const covers only the roads' own pointer; the device returned can still be changed by the
// caller.
model::JtagDevice& MainAppRoads::selected_device() const { return app_->model().selected_device(); }
// as_const picks the read-only overload of devices(), to match the const reference returned.
const std::vector<model::JtagDevice>& MainAppRoads::loaded_devices() const { return std::as_const(app_->model()).devices(); }
bool MainAppRoads::waveform_file_running() const { return app_->busy().waveform_file_running; }
void MainAppRoads::open_support_panel() const { app_->onboarding().set_support_panel_open(true); }
void MainAppRoads::show_waveform_tab() const { app_->window().show_tab(CentralTab::Waveform); }
// Clears the CPU side's profile and attempts when the adapter connection goes. Its counterpart is
// chain_identified below, which pairs the CPU side with a new chain report.
void MainAppRoads::adapter_connection_closed() const {
    app_->cpu().drop_profile();
    app_->cpu().forget_attempts();
}
void MainAppRoads::chain_identified(const backends::ChainScanReport& report) const { app_->cpu().pair_with_chain(report); }

// The cable road is a local that reaches the adapter side through the current application, so it
// is valid only for the length of this call.
void MainAppRoads::stop_cpu_waveform(std::string_view base) {
    CpuCableRoad cable(*app_);
    app_->cpu().stop_waveform(base, cable);
}

// The device is taken by value and moved on, so the import gets it without another copy.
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

// A returned text is the reason for a refusal; nullopt means the request was accepted, not that
// the file is already loaded.
std::optional<std::string> MainAppRoads::request_waveform_load(const std::filesystem::path& path,
                                                               recording::WaveformLoadTarget target) {
    return app_->request_waveform_load(path, target);
}
// What happens to a file already at `path` is the caller's choice, passed on in `existing`.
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
