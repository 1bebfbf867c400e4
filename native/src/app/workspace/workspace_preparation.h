#pragma once
// Turning a decoded workspace into what a load installs, without touching the running program:
// the acceptance checks, the clamped selection, the shown pins of earlier files, dense display
// orders and the Buses that resolve against the loaded devices. A load that gets this far can no
// longer fail.

#include "app/workspace/workspace_errors.h"
#include "base/result.h"
#include "formats/workspace/workspace_file.h"

#include <optional>
#include <string>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qv::app {

struct PreparedWorkspace {
    formats::workspace::WorkspaceFile file;  // devices, selection and Buses as they are installed
    bool current_schema = false;             // the file names the current schema (not an earlier file)
    std::optional<std::string> dropped_buses;  // one warning naming the saved Buses left out, and why
};

// Refuses an unknown schema or an empty device list; otherwise prepares the record.
Result<PreparedWorkspace, WorkspaceError> prepare_workspace(formats::workspace::WorkspaceFile file);

// Reads (at most the size of any text import), decodes and prepares a workspace file.
Result<PreparedWorkspace, WorkspaceError> read_workspace_for_loading(const std::filesystem::path& path);

// A TopJTAG project's text: a regular file (not a symbolic link) of at most 32 MiB holding UTF-8,
// or the reason it cannot be used.
Result<std::string, std::string> read_topjtag_project_file(const std::filesystem::path& path, bool chinese);

// Shows exactly the pins one of whose three signal keys is listed: "{device id}_{display name}",
// "{device id}_{pin name}", "{pin id}::{display name}" (compared exactly).
void apply_selected_signals(std::vector<model::JtagDevice>& devices, std::span<const std::string> signal_keys);

}  // namespace qv::app
