#pragma once
// The work that makes JTAG and waveform-file commands wait: five flags read from the live state.

namespace qv::app {
class MainApp;
}

namespace qv::app::agent_commands {

struct BusyOperations {
    bool capture_running = false;        // a boundary-scan capture runs
    bool scan_backend_active = false;    // the capture worker has not been stopped since its start
    bool chain_scan_running = false;     // the IDCODE check has a result outstanding
    bool cpu_operation_running = false;  // a CPU package job has a result outstanding
    bool waveform_file_running = false;  // a background recording save or load runs

    bool any() const {
        return capture_running || scan_backend_active || chain_scan_running || cpu_operation_running || waveform_file_running;
    }
    bool operator==(const BusyOperations&) const = default;
};

BusyOperations busy_operations_mask(const MainApp& app);

}  // namespace qv::app::agent_commands
