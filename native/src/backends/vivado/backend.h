#pragma once
// The Vivado backend: AMD/Xilinx and Digilent cables, reached through Vivado in batch mode (its
// hw_server drives the cable). One generated script reads the chain, a persistent Vivado runs the
// capture script. The cable itself is only recorded when connecting.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "base/result.h"
#include "backends/backend.h"
#include "backends/tool_session/tool_cable_backend.h"
#include "backends/tool_session/tool_location.h"

namespace qv::backends::vivado {

inline constexpr const char* kVivadoTimestampSource = "amd-xilinx-vivado-microseconds";

class VivadoBackend final : public tool_session::ToolCableBackend {
public:
    explicit VivadoBackend(AdapterDescriptor adapter) : ToolCableBackend(std::move(adapter), "Vivado hw_server") {}

    BackendFamily family() const override { return BackendFamily::Vivado; }
    ChainReadResult read_chain(const platform::WorkerFlags& flags) override;
    // Captures through the hardware target of the cable's serial number.
    CaptureStart start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) override;
};

struct VivadoLimits {
    std::chrono::milliseconds deadline{45'000};
    std::size_t max_stream_bytes = 16 * 1024 * 1024;
};

// Writes the chain script to a private file, runs the launcher on it and parses its markers. A
// `cancel` flag that turns true ends the run early.
Result<ChainScanReport, ChainReadError> run_vivado_chain_scan(const std::optional<std::string>& serial_number,
                                                              const tool_session::ToolSearchEnv& env,
                                                              const VivadoLimits& limits = {},
                                                              const std::atomic<bool>* cancel = nullptr);

// Starts Vivado on the capture script for the target of `cable_serial` (nothing: the only one).
CaptureStart start_vivado_stream_session(const ScanSetup& setup, const std::optional<std::string>& cable_serial,
                                         const tool_session::ToolSearchEnv& env = tool_session::ToolSearchEnv::from_process(),
                                         LinkPtr link = {});

}  // namespace qv::backends::vivado
