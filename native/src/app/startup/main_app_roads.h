#pragma once
// The window's side of the agent's roads: each member calls the subsystem's operation over the
// whole window. MainApp owns it on the heap and points it at itself whenever the agent is
// reached through MainApp::agent(), so a moved MainApp is followed.

#include "app/agent/commands/command_roads.h"

namespace qv::app {

class MainApp;

class MainAppRoads final : public agent_commands::CommandRoads {
public:
    explicit MainAppRoads(MainApp& app) : app_(&app) {}
    void follow(MainApp& app) { app_ = &app; }

    AdaptersState& adapters() override;
    const AdaptersState& adapters() const override;
    CaptureState& capture() override;
    const CaptureState& capture() const override;
    bool agreement_pending() const override;

    BusyOperations busy_operations() const override;

    std::size_t refresh_adapters() override;
    void log_ftdi_driver_warning() override;
    Result<std::string, backends::ConnectError> connect_adapter() override;
    Result<std::string, backends::DisconnectError> disconnect_adapter() override;
    void check_physical_idcode() override;

    std::optional<backends::CaptureStartError> refuse_unshiftable_register() override;
    void start_scan() override;
    bool cancel_scan_start(std::string_view text) override;
    void stop_scan(std::string_view log_text, std::string_view display_text) override;

    void stop_cpu_waveform(std::string_view base) override;

    std::optional<std::string> hps_chain_cable() const override;
    std::optional<std::string_view> check_hps_debug_read_allowed() const override;
    Status<std::string_view> start_hps_debug_read() override;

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
    MainApp* app_;
};

}  // namespace qv::app
