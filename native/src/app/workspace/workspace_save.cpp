// Save Workspace: the whole set-up (devices, selection, capture settings, preferences, Buses) to
// one file, written beside its target and renamed over it only once it is complete.
#include "app/model/model_controller.h"
#include "app/workspace/workspace_controller.h"

#include "app/pins/pins_controller.h"
#include "app/terminal/terminal_controller.h"
#include "capture/waveform.h"
#include "formats/workspace/workspace_writer.h"
#include "platform/atomic_file.h"
#include "platform/save_dialog.h"

namespace qv::app {
namespace {

// Maps by enumerator instead of casting, so the numbers behind the capture's enum and the file's
// enum need not agree.
formats::workspace::HistoryStorageMode stored_mode(capture::HistoryStorageMode mode) {
    using formats::workspace::HistoryStorageMode;
    switch (mode) {
        case capture::HistoryStorageMode::AutoDisk: return HistoryStorageMode::AutoDisk;
        case capture::HistoryStorageMode::DiskAlways: return HistoryStorageMode::DiskAlways;
        case capture::HistoryStorageMode::MemoryOnly: return HistoryStorageMode::MemoryOnly;
    }
    // Reached only by a value outside the three enumerators, which is then stored as AutoDisk.
    return HistoryStorageMode::AutoDisk;
}

}  // namespace

// Gathers the record from the model, the capture side, the terminal and the pins without changing
// them. A field left unassigned here would be saved with its default, so a new preference needs a
// line in this method.
formats::workspace::WorkspaceFile WorkspaceController::workspace_snapshot() const {
    formats::workspace::WorkspaceFile file;
    file.schema = formats::workspace::kWorkspaceSchema;
    file.version = formats::workspace::kWorkspaceVersion;
    file.devices = model_.devices();
    // An index into the device list copied just above, so the two have to come from the same
    // moment.
    file.selected_device = model_.selected_index();
    // Fetched once by value, so the fields taken from it belong to one set of settings.
    const CaptureSettings settings = roads_.capture_settings();
    file.tck_hz = settings.tck_hz;
    file.sample_interval_us = settings.sample_interval_us;
    file.scan_batch_size = settings.scan_batch_size;
    file.scan_buffer_capacity = settings.scan_buffer_capacity;
    file.bsdl_folder = settings.bsdl_folder;

    const capture::Waveform& shown = roads_.main_waveform();
    const capture::WaveformHistory& store = shown.history();
    formats::workspace::WaveformPreferences& waveform = file.waveform;
    waveform.scale_index = shown.view().scale_index;
    waveform.micros_per_div = shown.view().micros_per_div;
    // Follow-tail is stored among the waveform preferences but comes from the capture settings;
    // the neighbouring fields come from the view, and the storage fields below from the history.
    waveform.follow_tail = settings.follow_tail;
    waveform.show_input_trace = shown.view().show_input_trace;
    waveform.show_output_trace = shown.view().show_output_trace;
    waveform.history_storage_mode = stored_mode(store.storage_mode());
    waveform.ram_buffer_mib = store.ram_buffer_mib();
    waveform.storage_limit_gib = store.storage_limit_gib();
    waveform.preserve_previous_scans = store.preserves_previous_scans();

    file.terminal = terminal_.preferences();
    file.bus_groups = pins_.state().bus_groups;
    return file;
}

// Builds the whole text in memory before the disk is touched. Success and failure are both logged
// here, so a caller can ignore the returned status without losing the message.
Status<WorkspaceError> WorkspaceController::save_workspace_to(const std::filesystem::path& path) {
    const std::string text = formats::workspace::write_workspace(workspace_snapshot());
    auto written = platform::replace_file_contents(path, text);
    if (!written) {
        const WorkspaceError error(WorkspaceErrorKind::WriteFailed, path.string());
        services_.log(LogLevel::Error, error.message());
        return err(error);
    }
    services_.log(LogLevel::Success, "Saved workspace to " + path.string() + ".");
    return ok_unit();
}

void WorkspaceController::save_workspace_dialog() {
    platform::SaveDialogRequest request;
    request.filter_name = "Quellmar workspace";
    request.extension = "qmworkspace";
    request.proposed_name = "quellmar-workspace.qmworkspace";
    const auto path = platform::show_save_dialog(request);
    // A dialog that yields no path ends the command without a log line or an error. The status of
    // the save below is discarded because save_workspace_to has already logged it.
    if (!path) return;
    (void)save_workspace_to(*path);
}

}  // namespace qv::app
