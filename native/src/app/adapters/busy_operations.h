#pragma once
// "Busy", defined once: who holds the JTAG cable's lease, refined by the capture's own state, and
// whether a waveform file is being saved or loaded. The window's enabled flags and the agent's
// refusals all read these flags and nothing else.

#include "backends/cable_lease.h"

#include <optional>

namespace qv::app {

struct BusyOperations {
    bool capture_running = false;        // 1: a capture holds the cable and its worker still runs
    bool scan_backend_active = false;    // 2: a capture holds the cable and has not been stopped since its start
    bool chain_scan_running = false;     // 3: a chain read holds the cable until its result is taken
    bool cpu_operation_running = false;  // 4: a CPU package job or the CPU package waveform holds the cable
    bool waveform_file_running = false;  // 5: a background recording save or load runs (not the cable)
    std::optional<backends::CableHolder> cable_holder = std::nullopt;  // who holds the cable, whichever flag that sets

    // The JTAG cable is in use.
    bool cable_busy() const {
        return cable_holder || capture_running || scan_backend_active || chain_scan_running || cpu_operation_running;
    }
    // A JTAG or waveform-file operation runs.
    bool any() const { return cable_busy() || waveform_file_running; }
    // Hardware work runs right now: the Environment Check waits for it. Narrower than cable_busy():
    // a capture session whose worker has ended does not count, nor does a file job.
    bool hardware_running() const {
        return capture_running || chain_scan_running || cpu_operation_running ||
               (cable_holder && *cable_holder != backends::CableHolder::Capture);
    }
    // A waveform save or export must wait: a chain read, a CPU package job or a recording save or
    // load holds the files it would read; a running capture does not.
    bool blocks_waveform_write() const { return chain_scan_running || cpu_operation_running || waveform_file_running; }
    bool operator==(const BusyOperations&) const = default;
};

// What the capture itself says, read only while it holds the cable.
struct CaptureActivity {
    bool worker_running = false;
    bool session_open = false;
};

BusyOperations busy_operations(std::optional<backends::CableHolder> holder, CaptureActivity capture, bool waveform_file_running);

}  // namespace qv::app
