#pragma once
// What the MCU worker needs of a debug-probe library: the attached probes, the target names it
// can attach to, and a connection to one target that reads core 0 and memory without halting.
// The program's library is OpenOCD (openocd_mcu_library.h); tests hand the worker their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/debug_probe/probe_listing.h"
#include "base/result.h"
#include "debug/mcu_protocol.h"

namespace qv::debug {

using backends::debug_probe::DebugProbeEntry;

// An attached target. Used only on the worker thread that attached it.
class McuConnection {
public:
    virtual ~McuConnection() = default;
    virtual std::size_t core_count() const = 0;
    // Errors are the library's own texts.
    virtual Result<McuCoreState, std::string> core0_state() = 0;
    virtual Result<std::vector<std::uint32_t>, std::string> read_words(std::uint64_t address, std::size_t count) = 0;
    // Lets the core run free of the session's breakpoints and releases the probe.
    virtual void close() = 0;
    // Why the connection ended by itself (its library's process exited), once it has; nothing
    // while it lives. Does not wait.
    virtual std::optional<std::string> ended() { return std::nullopt; }
};

struct McuProbeLibrary {
    std::function<std::vector<DebugProbeEntry>()> list_probes;
    // The target names, family after family, in the library's order.
    std::function<std::vector<std::string>()> target_names;
    // Opens the probe and attaches to the named target without a reset; the error is the
    // library's text.
    std::function<Result<std::unique_ptr<McuConnection>, std::string>(const DebugProbeEntry&, const std::string& core_type)> attach;
};

}  // namespace qv::debug
