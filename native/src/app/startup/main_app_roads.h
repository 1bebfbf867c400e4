#pragma once
// The window's side of the roads: what the agent and the capture reach of the subsystems the
// window still holds as states (or reaches only through itself). Each member calls the
// subsystem's operation over the whole window. MainApp owns it on the heap and points it at
// itself whenever the agent or the capture roads are reached through MainApp, so a moved
// MainApp is followed.

#include "app/agent/commands/command_roads.h"
#include "app/capture/capture_roads.h"

namespace qv::app {

class MainApp;

class MainAppRoads final : public agent_commands::CommandRoads, private CaptureRoads {
public:
    explicit MainAppRoads(MainApp& app) : app_(&app) {}
    void follow(MainApp& app) { app_ = &app; }

    bool agreement_pending() const override;

    const CaptureRoads& capture_roads() const override { return *this; }

    void stop_cpu_waveform(std::string_view base) override;

    std::pair<std::string, std::size_t> apply_imported_bsdl(model::JtagDevice device, bool replace_same_name) override;
    PinAssignmentReport apply_pin_assignment(const std::filesystem::path& source,
                                             std::span<const formats::pins::PinAssignment> entries) override;
    Result<nlohmann::json, std::string> import_topjtag_project(const std::filesystem::path& path) override;

    std::optional<std::string> request_waveform_load(const std::filesystem::path& path,
                                                     recording::WaveformLoadTarget target) override;
    std::optional<std::string> start_recording_save(const std::filesystem::path& path,
                                                    platform::ExistingTarget existing) override;
    Result<std::uint64_t, std::string> export_waveform_file(bool vcd, const std::filesystem::path& path,
                                                            platform::ExistingTarget existing) override;
    Result<std::filesystem::path, std::string> request_waveform_screenshot_report(const std::filesystem::path& output,
                                                                                  bool cpu_package) override;

private:
    // CaptureRoads.
    model::JtagDevice& selected_device() const override;
    const std::vector<model::JtagDevice>& loaded_devices() const override;
    bool waveform_file_running() const override;
    void open_support_panel() const override;
    void show_waveform_tab() const override;
    void adapter_connection_closed() const override;
    void chain_identified(const backends::ChainScanReport& report) const override;

    MainApp* app_;
};

}  // namespace qv::app
