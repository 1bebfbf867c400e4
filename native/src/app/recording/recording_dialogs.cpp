// The native dialogs in front of the waveform-file operations: save and load a recording (also
// from the Pins drawer), export the waveform as CSV or VCD, import a TopJTAG Probe project, and the "Save the pin
// layout?" question that stands before a load or a close while the layout has unsaved changes.
#include "app/adapters/busy_operations.h"
#include "app/main_app.h"
#include "platform/atomic_file.h"

#include "app/recording/recording_operations.h"
#include "app/workspace/workspace_operations.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"

namespace qv::app {

void save_recording_dialog(MainApp& app) {
    if (app.busy().blocks_waveform_write()) return;
    const capture::WaveformHistory& store = app.capture().waveform().history();
    if (store.samples_appended() == 0 && store.memory_samples.empty()) {
        app.services().log(LogLevel::Warning, "No waveform samples to record.");
        app.recording_files.after_save_action = AfterSaveAction::Nothing;
        return;
    }
    // A shown recording is offered again under its own name, in its own folder.
    std::optional<std::filesystem::path> current;
    if (app.capture().waveform().source().starts_with("recording-file")) current = app.recording_files.replay_path;
    const auto path = build_file_dialog("Quellmar .QM waveform", "qm", current);
    if (!path) {
        app.recording_files.after_save_action = AfterSaveAction::Nothing;
        return;
    }
    if (auto refusal = start_recording_save(app, *path)) {
        app.recording_files.after_save_action = AfterSaveAction::Nothing;
        app.services().log(LogLevel::Error, std::move(*refusal));
    }
}

void load_recording_dialog(MainApp& app) {
    const auto path = platform::show_open_dialog({"Quellmar .QM waveform", {"qm", "qmwave", "qmrecording", "json"}});
    if (!path) return;
    if (auto refusal = request_waveform_load(app, *path, recording::WaveformLoadTarget::MainWaveform)) {
        app.services().set_status_text("Waveform load failed");
        app.services().log(LogLevel::Error, std::move(*refusal));
    }
}

void export_waveform_dialog(MainApp& app, bool vcd) {
    if (app.capture().waveform().history().samples_appended() == 0) {
        app.services().log(LogLevel::Warning, "No waveform samples to export.");
        return;
    }
    const auto path = vcd ? build_file_dialog("Value Change Dump", "vcd", std::nullopt)
                          : build_file_dialog("CSV report", "csv", std::nullopt);
    if (!path) return;
    // The dialog has already asked before replacing a file; success is logged by the export.
    auto written = export_waveform_file(app, vcd, *path, platform::ExistingTarget::Replace);
    if (!written) app.services().log(LogLevel::Error, std::move(written.error()));
}

void pin_drawer_save_dialog(MainApp& app) {
    if (const auto path = platform::show_save_dialog({"Quellmar .QM waveform", "qm", std::nullopt, "app.capture.qm"})) {
        if (auto refusal = start_recording_save(app, *path)) app.services().set_status_text(*refusal);
    }
}

void topjtag_import_dialog(MainApp& app) {
    if (!app.packages.installed(FeaturePackageId::TopjtagImport) || app.busy().any()) return;
    const auto path = platform::show_open_dialog({"TopJTAG Probe project", {"topprobe", "TOPPROBE"}});
    if (!path) return;
    // The import reports its outcome in the status line and the log.
    (void)import_topjtag_project(app, *path);
}

void request_recording_load(MainApp& app) {
    if (app.busy().any()) return;
    if (app.replay_model_changed())
        app.window.layout_prompt_reason = LayoutPrompt::OpeningRecording;
    else
        load_recording_dialog(app);
}

void answer_layout_prompt(MainApp& app, LayoutPromptChoice choice) {
    const LayoutPrompt pending = app.window.layout_prompt_reason;
    if (choice == LayoutPromptChoice::None || pending == LayoutPrompt::None) return;
    app.window.layout_prompt_reason = LayoutPrompt::None;
    switch (choice) {
        case LayoutPromptChoice::DontSave:
            if (pending == LayoutPrompt::OpeningRecording) {
                load_recording_dialog(app);
            } else {
                app.window.close_confirmed = true;
                app.window.close_window_requested = true;
            }
            return;
        case LayoutPromptChoice::Save:
            app.recording_files.after_save_action =
                pending == LayoutPrompt::Closing ? AfterSaveAction::CloseWindow : AfterSaveAction::OpenRecording;
            save_recording_dialog(app);
            // Only a save that is under way may carry the close or load out when it ends.
            if (!app.recording_files.recording_save->pending()) app.recording_files.after_save_action = AfterSaveAction::Nothing;
            return;
        case LayoutPromptChoice::Cancel:
        case LayoutPromptChoice::None: return;
    }
}

}  // namespace qv::app
