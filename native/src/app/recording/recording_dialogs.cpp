// The native dialogs in front of the waveform-file operations: save and load a recording (also
// from the Pins drawer), export the waveform as CSV or VCD, import a TopJTAG Probe project, and the "Save the pin
// layout?" question that stands before a load or a close while the layout has unsaved changes.
#include "app/main_app.h"

#include "platform/open_dialog.h"
#include "platform/save_dialog.h"

namespace qv::app {

void MainApp::save_recording_dialog() {
    if (busy_operations_mask(*this).blocks_waveform_write()) return;
    const capture::WaveformHistory& store = capture.waveform.history();
    if (store.samples_appended() == 0 && store.memory_samples.empty()) {
        log(LogLevel::Warning, "No waveform samples to record.");
        recording_files.after_save_action = AfterSaveAction::Nothing;
        return;
    }
    // A shown recording is offered again under its own name, in its own folder.
    std::optional<std::filesystem::path> current;
    if (capture.waveform.source().starts_with("recording-file")) current = recording_files.replay_path;
    const auto path = build_file_dialog("Quellmar .QM waveform", "qm", current);
    if (!path) {
        recording_files.after_save_action = AfterSaveAction::Nothing;
        return;
    }
    if (auto refusal = start_recording_save(*path)) {
        recording_files.after_save_action = AfterSaveAction::Nothing;
        log(LogLevel::Error, std::move(*refusal));
    }
}

void MainApp::load_recording_dialog() {
    const auto path = platform::show_open_dialog({"Quellmar .QM waveform", {"qm", "qmwave", "qmrecording", "json"}});
    if (!path) return;
    if (auto refusal = request_waveform_load(*path, recording::WaveformLoadTarget::MainWaveform)) {
        window.status_text = "Waveform load failed";
        log(LogLevel::Error, std::move(*refusal));
    }
}

void MainApp::export_waveform_dialog(bool vcd) {
    if (capture.waveform.history().samples_appended() == 0) {
        log(LogLevel::Warning, "No waveform samples to export.");
        return;
    }
    const auto path = vcd ? build_file_dialog("Value Change Dump", "vcd", std::nullopt)
                          : build_file_dialog("CSV report", "csv", std::nullopt);
    if (!path) return;
    // The dialog has already asked before replacing a file; success is logged by the export.
    auto written = export_waveform_file(vcd, *path, platform::ExistingTarget::Replace);
    if (!written) log(LogLevel::Error, std::move(written.error()));
}

void MainApp::pin_drawer_save_dialog() {
    if (const auto path = platform::show_save_dialog({"Quellmar .QM waveform", "qm", std::nullopt, "capture.qm"})) {
        if (auto refusal = start_recording_save(*path)) window.status_text = *refusal;
    }
}

void MainApp::topjtag_import_dialog() {
    if (!packages.installed(FeaturePackageId::TopjtagImport) || busy_operations_mask(*this).any()) return;
    const auto path = platform::show_open_dialog({"TopJTAG Probe project", {"topprobe", "TOPPROBE"}});
    if (!path) return;
    // The import reports its outcome in the status line and the log.
    (void)import_topjtag_project(*path);
}

void MainApp::request_recording_load() {
    if (busy_operations_mask(*this).any()) return;
    if (replay_model_changed())
        window.layout_prompt_reason = LayoutPrompt::OpeningRecording;
    else
        load_recording_dialog();
}

void MainApp::answer_layout_prompt(LayoutPromptChoice choice) {
    const LayoutPrompt pending = window.layout_prompt_reason;
    if (choice == LayoutPromptChoice::None || pending == LayoutPrompt::None) return;
    window.layout_prompt_reason = LayoutPrompt::None;
    switch (choice) {
        case LayoutPromptChoice::DontSave:
            if (pending == LayoutPrompt::OpeningRecording) {
                load_recording_dialog();
            } else {
                window.close_confirmed = true;
                window.close_window_requested = true;
            }
            return;
        case LayoutPromptChoice::Save:
            recording_files.after_save_action =
                pending == LayoutPrompt::Closing ? AfterSaveAction::CloseWindow : AfterSaveAction::OpenRecording;
            save_recording_dialog();
            // Only a save that is under way may carry the close or load out when it ends.
            if (!recording_files.recording_save->pending()) recording_files.after_save_action = AfterSaveAction::Nothing;
            return;
        case LayoutPromptChoice::Cancel:
        case LayoutPromptChoice::None: return;
    }
}

}  // namespace qv::app
