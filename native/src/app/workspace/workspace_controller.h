#pragma once
// Workspaces, legacy pin configurations, TopJTAG projects and the device imports (BSDL and pin
// assignments). It owns no state of its own: the device list, the pins and the terminal are
// its neighbours', the capture and the window come through its roads.

#include "app/controller.h"
#include "app/shared_services.h"
#include "app/workspace/pin_assignment_report.h"
#include "app/workspace/workspace_errors.h"
#include "app/workspace/workspace_roads.h"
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

class PackagesController;
class ModelController;
class PinsController;
class TerminalController;
struct PreparedWorkspace;

class WorkspaceController final : public Controller {
public:
    WorkspaceController(SharedServices& services, WorkspaceRoads& roads, ModelController& model, PinsController& pins, TerminalController& terminal,
                        PackagesController& packages);

    // The Settings window's workspace buttons: ask for the file, then save, load or import it.
    void load_workspace_dialog();
    void import_pin_config_dialog();
    void save_workspace_dialog();
    // Each reports through the activity log; a refused load changes nothing.
    Status<WorkspaceError> save_workspace_to(const std::filesystem::path& path);
    Status<WorkspaceError> load_workspace_from(const std::filesystem::path& path);
    formats::workspace::WorkspaceFile workspace_snapshot() const;
    // A legacy pin configuration applied to the selected device; a refused file changes nothing.
    Status<WorkspaceError> import_pin_config_from(const std::filesystem::path& path);
    // A TopJTAG Probe project merged into the device list: the report (keys sorted), or the bare
    // reason it was refused (the device list, selection and capture then stay as they were).
    Result<nlohmann::json, std::string> import_topjtag_project(const std::filesystem::path& path);
    // Import BSDL and pin assignment from a chosen file; each logs its outcome, and a file that
    // cannot be read or parsed changes nothing. The apply steps are what agents call as well.
    void import_bsdl_from(const std::filesystem::path& path);
    // The device's name and pin count; the device becomes the selected one.
    std::pair<std::string, std::size_t> apply_imported_bsdl(model::JtagDevice device, bool replace_same_name);
    void import_pin_assignment_from(const std::filesystem::path& path);
    // `skipped`: the file's lines that gave no pair; the summary counts them and the log names each.
    PinAssignmentReport apply_pin_assignment(const std::filesystem::path& source, std::span<const formats::pins::PinAssignment> entries,
                                             std::span<const formats::pins::SkippedPinLine> skipped = {});

private:
    // A file that could not be read: the log holds the error and the status line says it too,
    // worded by `status` with its "{reason}".
    void report_read_failure(const WorkspaceError& error, std::string_view status);
    void install_workspace(PreparedWorkspace prepared);
    void apply_waveform_preferences(const formats::workspace::WaveformPreferences& prefs);
    void apply_terminal_preferences(const formats::workspace::TerminalPreferences& prefs, bool current_schema);

    SharedServices& services_;
    WorkspaceRoads& roads_;
    ModelController& model_;
    PinsController& pins_;
    TerminalController& terminal_;
    PackagesController& packages_;
};

}  // namespace qv::app
