#pragma once
// Encoding a workspace file in the current format: pretty JSON with two-space indentation, the
// fields in declaration order, snake_case keys, no selected_signals, bus_groups only when there
// is a Bus, and no line break after the closing brace.

#include "formats/workspace/workspace_file.h"

#include <string>

namespace qv::formats::workspace {

// Writes `schema` and `version` as the current format's, whatever the record holds.
std::string write_workspace(const WorkspaceFile& file);

}  // namespace qv::formats::workspace
