#pragma once
// The Quartus capture script, and the fragment that makes it pick exactly one cable.

#include <optional>
#include <string>

#include "backends/tool_session/stream_script.h"
#include "base/result.h"

namespace qv::backends::quartus {

std::string quartus_stream_script(const tool_session::StreamScriptValues& values);

// The fragment that picks exactly one cable (sets `hw`): the named one, or the only one listed.
// Refused when the name holds characters that do not belong in a cable name.
Result<std::string, std::string> quartus_cable_selection_tcl(const std::optional<std::string>& cable_name);

}  // namespace qv::backends::quartus
