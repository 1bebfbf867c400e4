/*
 * Maps the holder of the cable lease to the busy flags, consulting the capture's own state just
 * when the holder is a capture.
 */
#include "app/adapters/busy_operations.h"

namespace qv::app {

BusyOperations busy_operations(std::optional<backends::CableHolder> holder, CaptureActivity capture, bool waveform_file_running) {
    using backends::CableHolder;
    BusyOperations busy{.waveform_file_running = waveform_file_running, .cable_holder = holder};
    if (!holder) return busy;
    switch (*holder) {
        // With the worker ended but the session still open, cable_busy() is true while
        // hardware_running() is false.
        case CableHolder::Capture:
            busy.capture_running = capture.worker_running;
            busy.scan_backend_active = capture.session_open;
            break;
        case CableHolder::ChainRead: busy.chain_scan_running = true; break;
        case CableHolder::CpuPackageJob:
        case CableHolder::CpuWaveform: busy.cpu_operation_running = true; break;
        // These holders have no flag of their own; cable_holder alone makes cable_busy() and
        // hardware_running() true for them.
        case CableHolder::McuDebug:
        case CableHolder::HpsRelay:
        case CableHolder::De1BoardControl: break;
    }
    return busy;
}

}  // namespace qv::app
