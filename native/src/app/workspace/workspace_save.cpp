// Save Workspace: the whole set-up (devices, selection, capture settings, preferences, Buses) to
// one file, written beside its target and renamed over it only once it is complete.
#include "app/main_app.h"
#include "app/workspace/workspace_errors.h"

#include "app/workspace/workspace_operations.h"
#include "formats/workspace/workspace_writer.h"
#include "platform/atomic_file.h"
#include "platform/save_dialog.h"

namespace qv::app {
namespace {

formats::workspace::HistoryStorageMode stored_mode(capture::HistoryStorageMode mode) {
    using formats::workspace::HistoryStorageMode;
    switch (mode) {
        case capture::HistoryStorageMode::AutoDisk: return HistoryStorageMode::AutoDisk;
        case capture::HistoryStorageMode::DiskAlways: return HistoryStorageMode::DiskAlways;
        case capture::HistoryStorageMode::MemoryOnly: return HistoryStorageMode::MemoryOnly;
    }
    return HistoryStorageMode::AutoDisk;
}

}  // namespace

formats::workspace::WorkspaceFile workspace_snapshot(const MainApp& app) {
    formats::workspace::WorkspaceFile file;
    file.schema = formats::workspace::kWorkspaceSchema;
    file.version = formats::workspace::kWorkspaceVersion;
    file.devices = app.model().devices();
    file.selected_device = app.model().selected_index();
    file.tck_hz = app.capture().settings().tck_hz;
    file.sample_interval_us = app.capture().settings().sample_interval_us;
    file.scan_batch_size = app.capture().settings().scan_batch_size;
    file.scan_buffer_capacity = app.capture().settings().scan_buffer_capacity;

    const capture::WaveformHistory& store = app.capture().waveform().history();
    formats::workspace::WaveformPreferences& waveform = file.waveform;
    waveform.scale_index = app.capture().waveform().view().scale_index;
    waveform.micros_per_div = app.capture().waveform().view().micros_per_div;
    waveform.follow_tail = app.capture().settings().follow_tail;
    waveform.show_input_trace = app.capture().waveform().view().show_input_trace;
    waveform.show_output_trace = app.capture().waveform().view().show_output_trace;
    waveform.history_storage_mode = stored_mode(store.storage_mode());
    waveform.ram_buffer_mib = store.ram_buffer_mib();
    waveform.storage_limit_gib = store.storage_limit_gib();
    waveform.preserve_previous_scans = store.preserves_previous_scans();

    file.terminal = app.workspace.terminal;
    file.bus_groups = app.pins().state().bus_groups;
    return file;
}

Status<WorkspaceError> save_workspace_to(MainApp& app, const std::filesystem::path& path) {
    const std::string text = formats::workspace::write_workspace(workspace_snapshot(app));
    auto written = platform::replace_file_contents(path, text);
    if (!written) {
        const WorkspaceError error(WorkspaceErrorKind::WriteFailed, path.string());
        app.services().log(LogLevel::Error, error.message());
        return err(error);
    }
    app.services().log(LogLevel::Success, "Saved workspace to " + path.string() + ".");
    return ok_unit();
}

void save_workspace(MainApp& app) {
    platform::SaveDialogRequest request;
    request.filter_name = "Quellmar workspace";
    request.extension = "qmworkspace";
    request.proposed_name = "quellmar-workspace.qmworkspace";
    const auto path = platform::show_save_dialog(request);
    if (!path) return;
    (void)save_workspace_to(app, *path);
}

}  // namespace qv::app
