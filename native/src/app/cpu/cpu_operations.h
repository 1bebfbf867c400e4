#pragma once
// The CPU Boundary I/O package as the window runs it: importing a local CPU BSDL, pairing it
// with the hardware ID read from the chain, and dropping it again.
// Each takes the application it acts on; the subsystem's state is its MainApp member.

#include "backends/chain_report.h"

#include <filesystem>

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

}  // namespace qv::app
