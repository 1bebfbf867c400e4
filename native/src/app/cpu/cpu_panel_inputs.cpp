/*
 * Copies flags and values from the CPU, adapter and capture states into one plain structure, so
 * the page's rules need not reach into the application. The profile, chain report and event list
 * are passed as pointers into that state, not as copies. They must not be used after the state
 * they point to is replaced or dropped, so the result should be gathered anew for each frame.
 */
#include "app/cpu/cpu_panel_inputs.h"

#include "app/cpu/cpu_operations.h"
#include "app/main_app.h"

namespace qv::app {

view::CpuPanelInputs cpu_panel_inputs(const MainApp& app) {
    const CpuState& cpu = app.cpu;
    view::CpuPanelInputs in;
    // Null stands for no held profile; the chain report below follows the same convention.
    in.profile = cpu.cpu_profile ? &*cpu.cpu_profile : nullptr;
    in.observed_idcodes = cpu.cpu_observed_idcodes;
    in.single_tap_paired = cpu.cpu_single_tap_pairing.has_value();
    in.adapter_connected = app.adapters().state().connected_adapter.has_value();
    in.cpu_tck_hz = cpu.package.tck_hz;
    in.capture_running = app.capture().state().scan_running;
    in.scan_session_active = app.capture().state().scan_session.has_value();
    in.chain_scan_running = app.adapters().state().idcode_check_job.has_value();
    in.bsdl_selection_running = cpu.cpu_bsdl_selection.has_value();
    in.validation_running = cpu_validation_running(app);
    in.waveform_running = cpu.package.waveform_task != nullptr;
    in.id_discovery_running = cpu.package.id_discovery_running;
    in.compliance_confirmed = cpu.cpu_compliance_confirmed;
    in.waveform_status_is_error = cpu.package.waveform_status_is_error;
    in.waveform_present = cpu.package.waveform.has_value();
    // A store can exist with nothing retained, so its presence and its content are reported
    // separately.
    in.waveform_has_samples = cpu.package.waveform && cpu.package.waveform->retained > 0;
    in.imported_waveform_present = cpu.cpu_package_run.has_value();
    in.snapshot_has_rows = !cpu.package.io_snapshot.empty();
    in.chain = app.adapters().state().chain_report ? &*app.adapters().state().chain_report : nullptr;
    in.events = &cpu.package.trace.events;
    return in;
}

}  // namespace qv::app
