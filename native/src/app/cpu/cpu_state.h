#pragma once
// The CPU package page: its texts, the CPU package view's own waveform and the cable leases of
// the CPU hardware users.

#include "app/cpu/cpu_package_state.h"
#include "backends/cable_lease.h"
#include "capture/waveform.h"
#include "cpu_models/cpu_profile.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

// The CPU package view's own waveform, loaded from a recording with the device it was made with.
struct CpuPackageRun {
    capture::Waveform waveform;
    std::filesystem::path path;
};

struct CpuState {
    // The CPU package page's texts; they are overwritten with zeros when the program exits.
    std::string cpu_status;
    std::string cpu_waveform_status;
    std::string cpu_waveform_filter;
    std::optional<CpuPackageRun> cpu_package_run;
    // The local CPU BSDL paired with the hardware ID read; at most one, zero-filled whenever it
    // is dropped or replaced.
    std::optional<cpu_models::CpuProfile> cpu_profile;
    // The IDCODEs last read from the chain, the TAP nearest TDO first.
    std::vector<std::uint32_t> cpu_observed_idcodes;
    // The one IDCODE read that a single-TAP profile was paired with.
    std::optional<std::uint32_t> cpu_single_tap_pairing;
    bool cpu_compliance_confirmed = false;
    // The file the BSDL selection handed over, imported by the next frame. Nothing starts a
    // selection in this release.
    std::optional<std::filesystem::path> cpu_bsdl_selection;
    // The CPU hardware users' leases on the JTAG cable; while one is held, Start Scan and chain
    // reads wait.
    backends::CableLeaseToken cpu_task_lease;
    backends::CableLeaseToken cpu_waveform_lease;
    CpuPackageState package;
};

}  // namespace qv::app
