// The setup step the user has reached, read from the live adapter, chain and device state.
#include "app/capture/capture_controller.h"

#include "backends/device_identity.h"

namespace qv::app {

backends::SetupProgress CaptureController::workflow_stage(const model::JtagDevice& device, bool pin_step_skipped) const {
    const AdaptersState& adapters = adapters_.state();
    const backends::DeviceIdentity identity = backends::device_identity(device);
    backends::SetupInputs in;
    in.adapters_listed = !adapters.adapters.empty();
    in.adapter_connected = adapters.connected_adapter.has_value();
    in.scan_running = state_.scan_running;
    in.chain_report = adapters.chain_report ? &*adapters.chain_report : nullptr;
    in.selected_device = &identity;
    in.any_pin_named = backends::any_pin_named(device);
    in.pin_naming_skipped = pin_step_skipped;
    return backends::setup_progress(in);
}

}  // namespace qv::app
