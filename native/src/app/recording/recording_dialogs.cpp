// The native dialogs in front of the waveform-file operations: save and load a recording (also
// from the Pins drawer) and export the waveform as CSV or VCD.
#include "app/recording/recording_controller.h"

#include "app/files/file_helpers.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"

namespace qv::app {

void RecordingController::save_dialog(capture::Waveform& waveform, const model::JtagDevice& device) {
    const capture::WaveformHistory& store = waveform.history();
    if (store.samples_appended() == 0 && store.memory_samples().empty()) {
        services_.log(LogLevel::Warning, "No waveform samples to record.");
        state_.after_save_action = AfterSaveAction::Nothing;
        return;
    }
    // A shown recording is offered again under its own name, in its own folder.
    std::optional<std::filesystem::path> current;
    if (waveform.source().starts_with("recording-file")) current = state_.replay_path;
    const auto path = build_file_dialog("Quellmar .QM waveform", "qm", current);
    if (!path) {
        state_.after_save_action = AfterSaveAction::Nothing;
        return;
    }
    if (auto refusal = start_save(waveform, device, *path)) {
        state_.after_save_action = AfterSaveAction::Nothing;
        services_.log(LogLevel::Error, std::move(*refusal));
    }
}

std::optional<std::filesystem::path> RecordingController::load_dialog() const {
    return platform::show_open_dialog({"Quellmar .QM waveform", {"qm", "qmwave", "qmrecording", "json"}});
}

void RecordingController::export_dialog(capture::Waveform& waveform, const model::JtagDevice& device, bool vcd) {
    if (waveform.history().samples_appended() == 0) {
        services_.log(LogLevel::Warning, "No waveform samples to export.");
        return;
    }
    const auto path = vcd ? build_file_dialog("Value Change Dump", "vcd", std::nullopt)
                          : build_file_dialog("CSV report", "csv", std::nullopt);
    if (!path) return;
    // The dialog has already asked before replacing a file; success is logged by the export.
    auto written = export_waveform(waveform, device, vcd, *path, platform::ExistingTarget::Replace);
    if (!written) services_.log(LogLevel::Error, std::move(written.error()));
}

}  // namespace qv::app
