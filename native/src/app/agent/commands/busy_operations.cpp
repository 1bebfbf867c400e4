/*
 * Gathers the application's running work into one snapshot of flags, taken at the moment of the
 * call.
 */
#include "app/agent/commands/busy_operations.h"

#include "app/main_app.h"

namespace qv::app::agent_commands {

BusyOperations busy_operations_mask(const MainApp& app) {
    // The initializers must keep the struct's declaration order. A pending save or load alone sets
    // the file flag.
    return {
        .capture_running = app.capture.scan_running,
        .scan_backend_active = app.capture.scan_session.has_value(),
        .chain_scan_running = app.adapters.idcode_check_job.has_value(),
        .cpu_operation_running = app.cpu.cpu_task_running,
        .waveform_file_running = app.recording_files.recording_save->pending() || app.recording_files.recording_load->pending(),
    };
}

}  // namespace qv::app::agent_commands
