#pragma once
// Running the vendor tools that read a chain: `jtagconfig` for USB-Blaster cables and Vivado in
// batch mode for AMD/Xilinx and Digilent cables. Each run is a child process in its own process
// group with bounded output and a deadline; the whole group is killed when the run gives up.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"
#include "backends/tool_session/tool_location.h"
#include "platform/process.h"

namespace qv::backends::tool_session {

struct JtagconfigLimits {
    std::chrono::milliseconds deadline{15'000};
    std::size_t max_stream_bytes = 262'144;
};

// "exit code: 3", or "exit code: 0xc0000135" for codes with the top bit set; "signal: 9" when a
// signal ended the program.
std::string exit_status_text(const platform::ExitStatus& status);

// Runs jtagconfig with the given arguments (none, or "-n") and returns its listing.
Result<std::string, std::string> run_jtagconfig(const std::filesystem::path& program,
                                                const std::vector<std::string>& args,
                                                const JtagconfigLimits& limits = {});

// Locates jtagconfig, reads and matches the chain, and lists again with "-n" when the matched
// cable shows no device.
Result<ChainScanReport, std::string> quartus_chain_read(const AdapterDescriptor& adapter, const ToolSearchEnv& env,
                                                        const JtagconfigLimits& limits = {});

struct VivadoLimits {
    std::chrono::milliseconds deadline{45'000};
    std::size_t max_stream_bytes = 16 * 1024 * 1024;
};

// Writes the chain script to a private file, runs the launcher on it and parses its markers.
Result<ChainScanReport, std::string> run_vivado_chain_scan(const std::optional<std::string>& serial_number,
                                                           const ToolSearchEnv& env, const VivadoLimits& limits = {});

// Invalid UTF-8 sequences become U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace qv::backends::tool_session