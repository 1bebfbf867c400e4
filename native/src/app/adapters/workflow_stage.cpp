// The setup step the user has reached, read from the live adapter, chain and device state.
#include "app/main_app.h"

#include "app/capture/capture_operations.h"
#include "backends/device_identity.h"

namespace qv::app {

backends::SetupProgress workflow_stage(const MainApp& app) {
    const model::JtagDevice& device = app.model().selected_device();
    const backends::DeviceIdentity identity = backends::device_identity(device);
    backends::SetupInputs in;
    in.adapters_listed = !app.adapters.adapters.empty();
    in.adapter_connected = app.adapters.connected_adapter.has_value();
    in.scan_running = app.capture.scan_running;
    in.chain_report = app.adapters.chain_report ? &*app.adapters.chain_report : nullptr;
    in.selected_device = &identity;
    in.any_pin_named = backends::any_pin_named(device);
    in.pin_naming_skipped = app.window().pin_step_skipped();
    return backends::setup_progress(in);
}

}  // namespace qv::app
