#include "app/adapters/busy_operations.h"

#include "app/main_app.h"
#include "app/recording/recording_controller.h"

namespace qv::app {

BusyOperations busy_operations(std::optional<backends::CableHolder> holder, CaptureActivity capture, bool waveform_file_running) {
    using backends::CableHolder;
    BusyOperations busy{.waveform_file_running = waveform_file_running, .cable_holder = holder};
    if (!holder) return busy;
    switch (*holder) {
        case CableHolder::Capture:
            busy.capture_running = capture.worker_running;
            busy.scan_backend_active = capture.session_open;
            break;
        case CableHolder::ChainRead: busy.chain_scan_running = true; break;
        case CableHolder::CpuPackageJob:
        case CableHolder::CpuWaveform: busy.cpu_operation_running = true; break;
        case CableHolder::McuDebug:
        case CableHolder::HpsRelay:
        case CableHolder::De1BoardControl: break;
    }
    return busy;
}

BusyOperations busy_operations_mask(const MainApp& app) {
    const bool file_job = app.recording().save_pending() || app.recording().load_pending();
    return busy_operations(app.adapters.cable_lease.holder(),
                           {.worker_running = app.capture.scan_running, .session_open = app.capture.scan_session.has_value()},
                           file_job);
}

}  // namespace qv::app
