#pragma once
// The capture backends the main window starts: the FTDI direct worker and the Quartus and
// Vivado streaming sessions, each wrapped as a ScanSession the window polls and stops.

#include "backends/scan_session.h"

namespace qv::backends {

ScanBackendStarters default_scan_backends();

// The single starters, for callers that hold their own set.
ScanSession start_ftdi_backend(FtdiConnection connection, const ScanSetup& setup);
Result<ScanSession, std::string> start_quartus_backend(const ScanSetup& setup, std::optional<std::string> cable);
Result<ScanSession, std::string> start_vivado_backend(const ScanSetup& setup, std::optional<std::string> serial);

}  // namespace qv::backends