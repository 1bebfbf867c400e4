#pragma once
// The generated Tcl script that lists a Vivado hardware target's devices, and the reading of the
// marker lines it prints.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "backends/chain_report.h"

namespace qv::backends::vivado {

// The whole script around the target-selection lines.
std::string vivado_chain_script(std::string_view target_selection_tcl);

// Cable and device markers of a finished run; the error carries the trimmed output when no valid
// device marker is found.
Result<ChainScanReport, std::string> parse_vivado_chain_output(std::string_view output);

// The part names a processing-system debug TAP.
bool is_vivado_ps_part(std::string_view part);

}  // namespace qv::backends::vivado