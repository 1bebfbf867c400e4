#pragma once
// Waveform files: saving and loading recordings, export, and the dialogs in front of them.
// Each takes the application it acts on; the subsystem's state is its MainApp member.

#include "app/window/window_state.h"
#include "base/result.h"
#include "model/loaded_waveform.h"
#include "platform/atomic_file.h"
#include "recording/load_job.h"

#include <filesystem>
#include <optional>
#include <string>

namespace qv::app {

class MainApp;

// Waveform files: start a save or load, take their results, apply a loaded recording.
// A save with ExistingTarget::Keep (an agent's) only ever creates a new file.
std::optional<std::string> start_recording_save(MainApp& app, const std::filesystem::path& path, platform::ExistingTarget existing = platform::ExistingTarget::Replace);
std::optional<std::string> request_waveform_load(MainApp& app, const std::filesystem::path& path, recording::WaveformLoadTarget target);
void poll_recording_save(MainApp& app);
void poll_recording_load(MainApp& app);
void apply_loaded_recording(MainApp& app, model::LoadedWaveform recording, const std::filesystem::path& path, std::optional<model::JtagDevice> device_snapshot, recording::WaveformLoadTarget target);
// Load .QM from a menu: asks "Save the pin layout?" first while the shown recording's pin
// layout has changed; nothing while a capture, chain or file job runs.
void request_recording_load(MainApp& app);
// The answer to "Save the pin layout?": closes the prompt and carries out the pending action.
void answer_layout_prompt(MainApp& app, LayoutPromptChoice choice);
// Writes the main waveform as VCD (or CSV) before returning: the number of samples written,
// or the error text.
Result<std::uint64_t, std::string> export_waveform_file(MainApp& app, bool vcd, const std::filesystem::path& path, platform::ExistingTarget existing);
// File menu and setup guide: the native dialogs in front of the waveform-file operations.
// Each does nothing while the operations it would disturb run, and logs its own outcome.
void save_recording_dialog(MainApp& app);
void load_recording_dialog(MainApp& app);
void topjtag_import_dialog(MainApp& app);
void export_waveform_dialog(MainApp& app, bool vcd);
// The Pins drawer's Save: asks for a .qm file (proposing capture.qm) and starts the save; a
// refusal shows in the status line.
void pin_drawer_save_dialog(MainApp& app);

}  // namespace qv::app
