#pragma once
// One debug session: an openocd child that drives the probe and is attached to the target
// without a reset, spoken to over its Tcl port only (loopback, no GDB or telnet port). Every
// request is bounded in time, so an openocd that dies or a probe that is pulled out gives an
// error value, never a hang. Closing (or dropping) the session ends openocd and its children.
// Use it from one thread: the one that attached (openocd is killed when that thread ends).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/debug_probe/probe_error.h"
#include "backends/debug_probe/probe_listing.h"
#include "backends/debug_probe/target_registry.h"
#include "backends/debug_probe/tcl_replies.h"
#include "base/result.h"

namespace qv::backends::debug_probe {

struct SessionOptions {
    std::filesystem::path program = "openocd";
    std::filesystem::path scripts = kOpenOcdScripts;
    // openocd commands that replace the probe's interface configuration. Only tests set it, to
    // reach a simulated probe through `adapter driver remote_bitbang`.
    std::optional<std::string> adapter_commands_for_tests;
    std::chrono::milliseconds attach_timeout{20'000};
    std::chrono::milliseconds request_timeout{5'000};
};

class OpenOcdSession {
public:
    // Starts openocd for the probe and the core type (a name of the target registry) and attaches.
    static Result<OpenOcdSession, ProbeError> attach(const DebugProbeEntry& probe, std::string_view core_type,
                                                     const SessionOptions& options = {});

    OpenOcdSession(OpenOcdSession&&) noexcept;
    OpenOcdSession& operator=(OpenOcdSession&&) noexcept;
    ~OpenOcdSession();

    Result<std::size_t, ProbeError> core_count();
    // Never halts the core.
    Result<CoreState, ProbeError> core_state(std::size_t core);
    // Reads while the core runs.
    Result<std::vector<std::uint32_t>, ProbeError> read_words(std::size_t core, std::uint64_t address,
                                                              std::size_t count);
    // "openocd exited (status N)" once openocd has ended by itself; nothing while it runs or
    // after close. Does not wait.
    std::optional<std::string> ended();
    // Asks openocd to shut down, then ends its process group. Later requests give SessionClosed.
    void close();

    struct Live;

private:
    explicit OpenOcdSession(std::unique_ptr<Live> live);
    Result<std::string, ProbeError> request(std::string_view command);
    Result<std::string, ProbeError> checked_core(std::size_t core);

    std::unique_ptr<Live> live_;
};

}  // namespace qv::backends::debug_probe
