#pragma once
// The Quartus backend: USB-Blaster cables, reached through Intel's tools. `jtagconfig` reads the
// chain and a persistent `quartus_stp` runs the capture script. The cable itself is only
// recorded when connecting.

#include <atomic>
#include <optional>
#include <string>

#include "base/result.h"
#include "backends/backend.h"
#include "backends/quartus/jtagconfig_run.h"
#include "backends/tool_session/tool_location.h"

namespace qv::backends::quartus {

inline constexpr const char* kQuartusTimestampSource = "usb-blaster-quartus-microseconds";

class QuartusBackend final : public JtagBackend {
public:
    explicit QuartusBackend(AdapterDescriptor adapter) : adapter_(std::move(adapter)) {}

    BackendFamily family() const override { return BackendFamily::Quartus; }
    const AdapterDescriptor& adapter() const override { return adapter_; }
    std::string connected_message() const override;
    bool reads_chain_when_connected() const override { return true; }
    ChainReadResult read_chain(const platform::WorkerFlags& flags) override;
    // Captures through the cable the chain read named.
    CaptureStart start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) override;

private:
    AdapterDescriptor adapter_;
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

// Records the cable; Quartus reaches it when the chain is read.
Result<LinkPtr, ConnectError> connect_quartus(const AdapterDescriptor& adapter, std::uint32_t tck_hz);

}  // namespace qv::backends::quartus
