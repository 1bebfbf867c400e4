// File > Save .QM: ask where, then start the background save of the main waveform.
#include "app/main_app.h"

#include "app/files/file_helpers.h"

namespace qv::app {

bool MainApp::recording_save_allowed() const {
    // A running capture may be saved; a chain check, a CPU job or another file job may not.
    return !cpu.cpu_task_running && !cpu.cpu_waveform_running && !adapters.idcode_check_job && !file_job_pending();
}

void MainApp::save_recording_dialog() {
    if (!recording_save_allowed()) return;
    if (capture.history->samples_appended == 0) {
        log(LogLevel::Warning, "No waveform samples to record.");
        return;
    }
    std::optional<std::filesystem::path> current;
    if (capture.waveform_source.rfind("recording-file", 0) == 0) current = recording_files.replay_path;
    const auto path = build_file_dialog("Quellmar .QM waveform", "qm", current);
    if (!path) {
        recording_files.after_save_action = AfterSaveAction::Nothing;
        return;
    }
    if (auto refused = start_recording_save(*path)) log(LogLevel::Error, *refused);
}

}  // namespace qv::app
