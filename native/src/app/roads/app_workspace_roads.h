#pragma once
// The application's side of the workspace's roads: the device list, the capture and its
// settings, the chain identification and the window's tab. It lives on the heap beside the
// controller and is pointed at the application each time the application hands the controller
// out, since the application itself moves.

#include "app/workspace/workspace_roads.h"

namespace qv::app {

class MainApp;

class AppWorkspaceRoads final : public WorkspaceRoads {
public:
    void reach(const MainApp& app) { app_ = const_cast<MainApp*>(&app); }

    bool cpu_operation_running() const override;
    bool scan_active() const override;
    void stop_scan(std::string_view text) override;
    void reset_scan_status() override;
    void empty_capture() override;
    void forget_waveform_validation() override;
    CaptureSettings capture_settings() const override;
    void set_capture_settings(const CaptureSettings& settings) override;
    capture::Waveform& main_waveform() override;
    const capture::Waveform& main_waveform() const override;

    std::optional<bool> check_selected_in_chain() override;

    void show_tab(CentralTab tab) override;

private:
    MainApp* app_ = nullptr;
};

}  // namespace qv::app
