#pragma once
// Decoding a workspace file: exactly one JSON value, an object (keys in any order, the top-level
// camelCase spellings of earlier files accepted, unknown keys skipped, a field given twice
// refused) or an array of the fields in order. Any failure refuses the whole file.

#include "base/result.h"
#include "formats/workspace/workspace_file.h"

#include <string>
#include <string_view>

namespace qv::formats::workspace {

// The record with every default filled in, or the reader's sentence with its position (for
// diagnostics; the loader shows only its own fixed sentence).
Result<WorkspaceFile, std::string> read_workspace(std::string_view json_text);

}  // namespace qv::formats::workspace
