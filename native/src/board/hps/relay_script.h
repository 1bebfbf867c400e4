#pragma once
// The Tcl script that quartus_stp runs for a read of the DE1-SoC HPS debug port. It opens and
// locks the HPS TAP, then serves one request line at a time from standard input, answering on
// standard error; it allows only the IDCODE and DPACC instructions and the three register reads,
// so nothing it is asked can change the target.

#include <optional>
#include <string>

#include "base/result.h"

namespace qv::board::hps {

// The script for the named cable (none: the only one listed); the error is the cable refusal.
Result<std::string, std::string> hps_relay_script(const std::optional<std::string>& cable_name);

// The cable-selection fragment with its messages sent to standard error instead of output.
std::string fragment_to_stderr(std::string fragment);

}  // namespace qv::board::hps
