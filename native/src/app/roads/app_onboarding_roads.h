#pragma once
// The application's side of onboarding's roads: the hardware, the main waveform, the device list
// and the window as the demo, the card, the tour and the support facts read and change them.
// It lives on the heap beside the controller and is pointed at the application each time the
// application hands the controller out, since the application itself moves.

#include "app/onboarding/onboarding_roads.h"

namespace qv::app {

class MainApp;

class AppOnboardingRoads final : public OnboardingRoads {
public:
    void reach(const MainApp& app) { app_ = const_cast<MainApp*>(&app); }

    bool work_busy() const override;
    bool cable_busy() const override;
    bool hardware_jobs_running() const override;
    bool adapter_connected() const override;
    std::optional<view::SupportAdapter> shown_adapter() const override;
    const backends::EnvironmentCheckReport& environment_report() const override;
    std::optional<std::string> chain_result() const override;
    backends::SetupProgress workflow_stage() const override;
    void read_idcode() override;
    void open_environment_check() override;

    capture::Waveform& main_waveform() override;
    const capture::Waveform& main_waveform() const override;
    std::uint64_t dropped_samples() const override;
    void empty_capture() override;
    void reset_scan_status() override;


    CentralTab central_tab() const override;
    void show_tab(CentralTab tab) override;
    bool setup_guide_active() const override;
    void set_setup_guide_active(bool active) override;
    bool setup_guide_requested() const override;
    void drop_setup_guide_request() override;
    void open_setup_guide() override;
    bool tool_window_open() const override;
    const LayoutRects& layout_rects() const override;
    void open_pins_drawer() override;
    void skip_pin_step() override;

private:
    MainApp* app_ = nullptr;
};

}  // namespace qv::app
