#pragma once
// What the demo, the getting-started card, the interface tour and the support facts read and
// change of the rest of the program: the hardware and its jobs, the main waveform, the device
// list and the window. The application implements it; onboarding never sees those subsystems.

#include "app/view/support_panel.h"
#include "app/window/layout_rects.h"
#include "app/window/ui_enums.h"
#include "backends/chain_report.h"
#include "backends/environment_check.h"
#include "capture/waveform.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

class OnboardingRoads {
public:
    virtual ~OnboardingRoads() = default;

    // Any capture, chain, CPU or waveform-file job runs.
    virtual bool work_busy() const = 0;
    // The cable is held by a capture, chain read or CPU job.
    virtual bool cable_busy() const = 0;
    // A chain identification, a CPU job or a capture runs (the card shows the busy line).
    virtual bool hardware_jobs_running() const = 0;
    virtual bool adapter_connected() const = 0;
    // The connected adapter, else the one selected in the list.
    virtual std::optional<view::SupportAdapter> shown_adapter() const = 0;
    virtual const backends::EnvironmentCheckReport& environment_report() const = 0;
    virtual std::optional<std::string> chain_result() const = 0;
    virtual backends::SetupProgress workflow_stage() const = 0;
    // The getting-started card's hardware step: read the chain's IDCODE, run the environment check.
    virtual void read_idcode() = 0;
    virtual void open_environment_check() = 0;

    virtual capture::Waveform& main_waveform() = 0;
    virtual const capture::Waveform& main_waveform() const = 0;
    virtual std::uint64_t dropped_samples() const = 0;
    // The capture history emptied as Clear Waveform does, without a log line.
    virtual void empty_capture() = 0;
    virtual void reset_scan_status() = 0;


    virtual CentralTab central_tab() const = 0;
    virtual void show_tab(CentralTab tab) = 0;
    virtual bool setup_guide_active() const = 0;
    virtual void set_setup_guide_active(bool active) = 0;
    // Help > Setup Guide's page stands in for the waveform.
    virtual bool setup_guide_requested() const = 0;
    // The Help menu's guide page is no longer asked for.
    virtual void drop_setup_guide_request() = 0;
    // Help > Setup Guide: the guide page on the waveform tab.
    virtual void open_setup_guide() = 0;
    // Settings, Extensions, the environment check, Compare or the converter window is open.
    virtual bool tool_window_open() const = 0;
    virtual const LayoutRects& layout_rects() const = 0;
    virtual void open_pins_drawer() = 0;
    virtual void skip_pin_step() = 0;
};

}  // namespace qv::app
