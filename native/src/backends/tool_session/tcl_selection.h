#pragma once
// Tcl fragments that make a generated script pick exactly one cable (Quartus: sets `hw`) or
// hardware target (Vivado: sets `target`). Names are checked against a small character set first
// because they are pasted into the script.

#include <optional>
#include <string>

#include "base/result.h"

namespace qv::backends::tool_session {

Result<std::string, std::string> quartus_cable_selection_tcl(const std::optional<std::string>& cable_name);
Result<std::string, std::string> vivado_target_selection_tcl(const std::optional<std::string>& cable_serial);

}  // namespace qv::backends::tool_session