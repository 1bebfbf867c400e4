#pragma once
// The Vivado capture script, and the fragment that makes it pick exactly one hardware target.

#include <optional>
#include <string>

#include "backends/tool_session/stream_script.h"
#include "base/result.h"

namespace qv::backends::vivado {

std::string vivado_stream_script(const tool_session::StreamScriptValues& values);

// The fragment that picks exactly one hardware target (sets `target`): the one whose name holds
// the cable serial, or the only one listed. Refused when the serial holds unexpected characters.
Result<std::string, std::string> vivado_target_selection_tcl(const std::optional<std::string>& cable_serial);

}  // namespace qv::backends::vivado
