#pragma once
// Workspaces, legacy pin configurations, TopJTAG projects and the device imports (BSDL and
// pin assignments), each applied to the running application.
// Each takes the application it acts on; the subsystem's state is its MainApp member.

#include "app/workspace/pin_assignment_report.h"
#include "app/workspace/workspace_errors.h"
#include "base/result.h"
#include "formats/pins/pin_assignments.h"
#include "formats/workspace/workspace_file.h"
#include "model/jtag_device.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <span>
#include <string>
#include <utility>

namespace qv::app {

class MainApp;

// The Settings window's workspace buttons: ask for the file, then load or import it.
void load_workspace(MainApp& app);
void import_pin_config(MainApp& app);
// Workspaces: save the whole set-up (asking for the file, or to a given one) and load one.
// Each reports through the activity log; a refused load changes nothing.
void save_workspace(MainApp& app);
Status<WorkspaceError> save_workspace_to(MainApp& app, const std::filesystem::path& path);
Status<WorkspaceError> load_workspace_from(MainApp& app, const std::filesystem::path& path);
formats::workspace::WorkspaceFile workspace_snapshot(const MainApp& app);
// A legacy pin configuration applied to the selected device; a refused file changes nothing.
Status<WorkspaceError> import_pin_config_from(MainApp& app, const std::filesystem::path& path);
// A TopJTAG Probe project merged into the device list: the report (keys sorted), or the bare
// reason it was refused (the device list, selection and capture then stay as they were).
Result<nlohmann::json, std::string> import_topjtag_project(MainApp& app, const std::filesystem::path& path);
// Import BSDL and pin assignment from a chosen file; each logs its outcome, and a file that
// cannot be read or parsed changes nothing. The apply steps are what agents call as well.
void import_bsdl_from(MainApp& app, const std::filesystem::path& path);
// The device's name and pin count; the device becomes the selected one.
std::pair<std::string, std::size_t> apply_imported_bsdl(MainApp& app, model::JtagDevice device, bool replace_same_name);
void import_pin_assignment_from(MainApp& app, const std::filesystem::path& path);
PinAssignmentReport apply_pin_assignment(MainApp& app, const std::filesystem::path& source, std::span<const formats::pins::PinAssignment> entries);

}  // namespace qv::app
