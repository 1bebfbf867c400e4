#pragma once
// What loading, saving and importing set-ups reads and changes of the rest of the program: the
// device list, the capture and its settings, the chain identification and the window's tab.
// The application implements it; the workspace never sees those subsystems themselves.

#include "app/capture/capture_settings.h"
#include "app/window/ui_enums.h"
#include "capture/waveform.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::app {

// The capture settings a workspace stores beside the waveform view.
class WorkspaceRoads {
public:
    virtual ~WorkspaceRoads() = default;

    // A CPU-package job holds the adapter.
    virtual bool cpu_operation_running() const = 0;
    // A capture runs or its session is still open.
    virtual bool scan_active() const = 0;
    // Stops the capture with the text for the log and the status line.
    virtual void stop_scan(std::string_view text) = 0;
    virtual void reset_scan_status() = 0;
    // The capture history emptied as Clear Waveform does, without a log line.
    virtual void empty_capture() = 0;
    virtual void forget_waveform_validation() = 0;
    virtual CaptureSettings capture_settings() const = 0;
    virtual void set_capture_settings(const CaptureSettings& settings) = 0;
    virtual capture::Waveform& main_waveform() = 0;
    virtual const capture::Waveform& main_waveform() const = 0;

    // Whether the selected device's IDCODE matches the chain last identified (and what follows
    // from it); nothing without an identification.
    virtual std::optional<bool> check_selected_in_chain() = 0;

    virtual void show_tab(CentralTab tab) = 0;
};

}  // namespace qv::app
