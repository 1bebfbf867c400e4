#pragma once
// What the window's panels ask of the application as a whole, beside the controllers they are
// handed: the busy facts, the roads a step spans, and the few operations that span subsystems.
// MainApp carries them out.

#include "app/adapters/busy_operations.h"
#include "app/cpu/cpu_cable.h"
#include "app/menu/menu_actions.h"
#include "app/packages/package_roads.h"
#include "app/window/window_state.h"

#include <cstddef>
#include <memory>

namespace qv::app {

class CaptureRoads;
enum class ClearPromptChoice : std::uint8_t;

class PanelRoads {
public:
    virtual ~PanelRoads() = default;

    virtual BusyOperations busy() const = 0;
    virtual const CaptureRoads& capture_roads() = 0;
    // Made for the call: the menu bar's actions, the packages' roads, the CPU package's cable.
    virtual MenuActions menu() = 0;
    virtual std::unique_ptr<PackageRoads> package_roads() = 0;
    virtual std::unique_ptr<CpuCableOwner> cpu_cable() = 0;
    virtual CpuPackageContext cpu_package_context() const = 0;

    // The waveform shown is a recording whose device pin model has changed since it was stored.
    virtual bool replay_model_changed() const = 0;
    virtual void choose_device(std::size_t index) = 0;
    virtual void export_waveform_dialog(bool vcd) = 0;
    virtual void request_recording_load() = 0;
    virtual void answer_layout_prompt(LayoutPromptChoice choice) = 0;
    virtual void answer_clear_waveform_prompt(ClearPromptChoice choice) = 0;
};

}  // namespace qv::app
