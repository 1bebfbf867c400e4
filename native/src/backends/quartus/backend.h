#pragma once
// The Quartus backend: USB-Blaster cables, reached through Intel's tools. `jtagconfig` reads the
// chain and a persistent `quartus_stp` runs the capture script. The cable itself is only
// recorded when connecting.

#include <atomic>
#include <optional>
#include <string>

#include "base/result.h"
#include "backends/backend.h"
#include "backends/tool_session/tool_cable_backend.h"
#include "backends/quartus/jtagconfig_run.h"
#include "backends/tool_session/tool_location.h"

namespace qv::backends::quartus {

inline constexpr const char* kQuartusTimestampSource = "usb-blaster-quartus-microseconds";

class QuartusBackend final : public tool_session::ToolCableBackend {
public:
    explicit QuartusBackend(AdapterDescriptor adapter) : ToolCableBackend(std::move(adapter), "Quartus") {}

    BackendFamily family() const override { return BackendFamily::Quartus; }
    bool reads_chain_when_connected() const override { return true; }
    ChainReadResult read_chain(const platform::WorkerFlags& flags) override;
    // Captures through the cable the chain read named.
    CaptureStart start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) override;
};

// Locates jtagconfig, reads and matches the chain, and lists again with "-n" when the matched
// cable shows no device. A `cancel` flag that turns true ends a run early.
Result<ChainScanReport, ChainReadError> quartus_chain_read(const AdapterDescriptor& adapter,
                                                           const tool_session::ToolSearchEnv& env,
                                                           const JtagconfigLimits& limits = {},
                                                           const std::atomic<bool>* cancel = nullptr);

// Starts quartus_stp on the capture script for `cable_name` (nothing: the only cable there is).
CaptureStart start_quartus_stream_session(const ScanSetup& setup, const std::optional<std::string>& cable_name,
                                          const tool_session::ToolSearchEnv& env = tool_session::ToolSearchEnv::from_process(),
                                          LinkPtr link = {});

}  // namespace qv::backends::quartus
