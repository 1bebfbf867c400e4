#pragma once
// The CPU Boundary I/O package as the window runs it: importing a local CPU BSDL, pairing it
// with the hardware ID read from the chain, and dropping it again.
// Each takes the application it acts on; the subsystem's state is its MainApp member.

#include "backends/chain_report.h"

#include <filesystem>
#include <string_view>

namespace qv::app {

class MainApp;

// Reads, checks and pairs the BSDL at `path`. Only a profile whose IDCODE rule matches the
// IDCODEs already read replaces the held one; every step reports in the package's message line.
void import_cpu_bsdl_from(MainApp& app, const std::filesystem::path& path);
// Per frame: imports the file the BSDL selection delivered, if any.
void poll_cpu_bsdl_selection(MainApp& app);
// A finished chain read: keeps its IDCODEs and checks the held profile against them; a profile
// that no longer matches is unpaired and dropped.
void pair_cpu_profile_with_chain(MainApp& app, const backends::ChainScanReport& report);
// Forgets the profile, its pairing and the compliance confirmation (discard, disconnect, lost
// hardware, exit); the profile is zero-filled as it goes.
void drop_cpu_profile(MainApp& app);

// A CPU validation task (ID read, topology check, snapshot), the CPU waveform worker or the BSDL
// selection runs.
bool cpu_validation_running(const MainApp& app);
bool cpu_operation_running(const MainApp& app);

// The CPU waveform's start request. The worker is not available in this release, so it only
// leaves the reason in the waveform status line.
void check_cpu_waveform_start(MainApp& app);
// Joins a running CPU waveform worker, records its steps and takes its IDCODEs; the status line
// becomes `base` (already translated) and what became of the IDs. Nothing without a worker.
void stop_cpu_waveform(MainApp& app, std::string_view base);
// Clear CPU Waveform: stops the worker, then empties the package's waveform, imported recording,
// strip cache, counters and trace; the profile and the IDs read stay.
void clear_cpu_waveform(MainApp& app);
// Clear local CPU data and the package's removal: stops the worker and forgets everything the
// package holds for the paired CPU. Nothing is discarded while a BSDL selection or a CPU
// validation task runs.
void stop_cpu_waveform_and_discard(MainApp& app);
// The adapter went away: the trace of its attempts goes with it.
void forget_cpu_attempts(MainApp& app);
// The CPU ID read of this release: only says that it is not available.
void report_cpu_package_unavailable(MainApp& app);

}  // namespace qv::app
