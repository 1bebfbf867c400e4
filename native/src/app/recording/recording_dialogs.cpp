// Save .QM and Load .QM from the window, and the "Save the pin layout?" question that stands
// before a load or a close while the shown recording's pin layout has unsaved changes.
#include "app/main_app.h"

#include "platform/open_dialog.h"
#include "platform/save_dialog.h"

namespace qv::app {

void MainApp::save_recording_dialog() {
    if (adapters.idcode_check_job || file_job_pending()) return;
    const capture::WaveformHistory& store = *capture.history;
    if (store.samples_appended == 0 && store.memory_samples.empty()) {
        log(LogLevel::Warning, "No waveform samples to record.");
        recording_files.after_save_action = AfterSaveAction::Nothing;
        return;
    }
    platform::SaveDialogRequest request;
    request.filter_name = "Quellmar .QM waveform";
    request.extension = "qm";
    if (recording_files.replay_path) {
        const auto parent = recording_files.replay_path->parent_path();
        if (!parent.empty()) request.start_folder = parent;
        request.proposed_name = path_file_name_text(*recording_files.replay_path);
    } else {
        request.proposed_name = "quellmar-capture.qm";
    }
    const auto path = platform::show_save_dialog(request);
    if (!path) {
        recording_files.after_save_action = AfterSaveAction::Nothing;
        return;
    }
    if (auto refused = start_recording_save(*path)) {
        recording_files.after_save_action = AfterSaveAction::Nothing;
        log(LogLevel::Error, *refused);
    }
}

void MainApp::load_recording_dialog() {
    const auto path = platform::show_open_dialog({"Quellmar .QM waveform", {"qm", "qmwave"}});
    if (!path) return;
    if (auto refused = request_waveform_load(*path, recording::WaveformLoadTarget::MainWaveform)) log(LogLevel::Error, *refused);
}

void MainApp::request_recording_load() {
    if (jtag_or_file_busy()) return;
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
