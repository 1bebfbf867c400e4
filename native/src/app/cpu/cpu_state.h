#pragma once
// The CPU package page, the MCU Debug and CPU Debug pages: their texts, the CPU package view's
// own waveform and the cable leases of the CPU hardware users.

#include "backends/cable_lease.h"
#include "capture/waveform.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qv::app {

// The MCU Debug and CPU Debug pages; their packages' installed flags are in the packages table.
struct McuDebugState {
    std::optional<std::filesystem::path> extensions_folder;
};

struct CpuDebugState {
    std::optional<std::filesystem::path> extensions_folder;
};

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
    // The CPU hardware users' leases on the JTAG cable; while one is held, Start Scan and chain
    // reads wait.
    backends::CableLeaseToken cpu_task_lease;
    backends::CableLeaseToken cpu_waveform_lease;
    McuDebugState mcu_debug;
    CpuDebugState cpu_debug;
};

}  // namespace qv::app
