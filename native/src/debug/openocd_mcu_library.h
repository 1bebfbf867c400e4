#pragma once
// The MCU debug session's probe library on OpenOCD: probes from the USB tree, OpenOCD's target
// files as the target names, and one openocd per attached target.

#include <optional>
#include <string>

#include "debug/mcu_probe_library.h"

namespace qv::debug {

McuProbeLibrary openocd_mcu_library();

// openocd commands that take the place of every probe's interface configuration. Only the test
// build of the program sets it, to reach a simulated probe over `remote_bitbang`.
void set_mcu_adapter_commands_for_tests(std::optional<std::string> commands);

}  // namespace qv::debug
