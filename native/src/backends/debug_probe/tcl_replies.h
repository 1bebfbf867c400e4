#pragma once
// The replies of the commands the debug session sends over OpenOCD's Tcl port (the conversation
// itself is openocd_tcl/tcl_messages.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/debug_probe/probe_error.h"
#include "base/result.h"

namespace qv::backends::debug_probe {

enum class CoreState : std::uint8_t { Running = 0, Halted = 1, Sleeping = 2, LockedUp = 3, Unknown = 4 };

// The words of an `mdw ADDRESS COUNT` reply ("0x20000000: c0ffee00 12345678 \n", eight words a
// line); UnexpectedReply unless it holds exactly `count` words from `address` on.
Result<std::vector<std::uint32_t>, ProbeError> parse_memory_words(std::string_view reply, std::uint64_t address,
                                                                  std::size_t count);

// The Tcl text that reports a core's state: `curstate` and, for a running Cortex-M, its DHCSR
// (read over the bus without halting), because OpenOCD reports sleeping and locked-up cores as running.
std::string core_state_command(std::size_t core);

// Reads the reply of core_state_command: "running", "halted", ... optionally followed by the
// DHCSR line of an mdw.
Result<CoreState, ProbeError> parse_core_state(std::string_view reply);

// A decimal count such as `llength` gives.
Result<std::size_t, ProbeError> parse_count(std::string_view reply);

}  // namespace qv::backends::debug_probe
