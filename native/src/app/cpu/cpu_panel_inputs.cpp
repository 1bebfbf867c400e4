// What the CPU package page's rules read, gathered once per frame from the package's own state
// and the facts of the rest of the window.
#include "app/cpu/cpu_controller.h"

namespace qv::app {

view::CpuPanelInputs CpuController::panel_inputs(const CpuPackageContext& context) const {
    const CpuState& cpu = state_;
    view::CpuPanelInputs in;
    in.profile = cpu.cpu_profile ? &*cpu.cpu_profile : nullptr;
    in.observed_idcodes = cpu.cpu_observed_idcodes;
    in.single_tap_paired = cpu.cpu_single_tap_pairing.has_value();
    in.adapter_connected = context.connected_adapter.has_value();
    in.cpu_tck_hz = cpu.package.tck_hz;
    in.capture_running = context.capture_running;
    in.scan_session_active = context.scan_session_active;
    in.chain_scan_running = context.chain_scan_running;
    in.bsdl_selection_running = cpu.cpu_bsdl_selection.has_value();
    in.validation_running = validation_running();
    in.waveform_running = cpu.package.waveform_task != nullptr;
    in.id_discovery_running = cpu.package.id_discovery_running;
    in.compliance_confirmed = cpu.cpu_compliance_confirmed;
    in.waveform_status_is_error = cpu.package.waveform_status_is_error;
    in.waveform_present = cpu.package.waveform.has_value();
    in.waveform_has_samples = cpu.package.waveform && cpu.package.waveform->retained > 0;
    in.imported_waveform_present = cpu.cpu_package_run.has_value();
    in.snapshot_has_rows = !cpu.package.io_snapshot.empty();
    in.chain = context.chain;
    in.events = &cpu.package.trace.events;
    return in;
}

}  // namespace qv::app
