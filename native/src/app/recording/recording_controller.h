#pragma once
// Waveform files: the background save and load of recordings, the export as VCD or CSV, the
// recording the main view shows (its file and the pin layout it was stored with) and the native
// dialogs in front of them. What a load brings is handed back for the caller to put in place (the
// device list, the views and the tabs are not this subsystem's); everything else reports through
// the status line and the activity log.

#include "app/controller.h"
#include "app/recording/recording_files_state.h"
#include "app/shared_services.h"
#include "base/result.h"
#include "capture/waveform.h"
#include "model/jtag_device.h"
#include "model/loaded_waveform.h"
#include "platform/atomic_file.h"
#include "recording/load_job.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qv::app {

// A load that finished with a recording, to be put in place by the caller.
struct FinishedWaveformLoad {
    model::LoadedWaveform recording;
    std::filesystem::path path;
    std::optional<model::JtagDevice> device_snapshot;
    recording::WaveformLoadTarget target = recording::WaveformLoadTarget::MainWaveform;
};

class RecordingController final : public Controller {
public:
    explicit RecordingController(SharedServices& services) : services_(services) {}

    // Joins the save and load workers.
    void on_exit() override;
    // Asks a running save to stop without placing its file; false when none runs.
    bool stop_save() { return state_.recording_save->stop(); }

    bool save_pending() const { return state_.recording_save->pending(); }
    bool load_pending() const { return state_.recording_load->pending(); }
    std::optional<recording::PendingRecordingSave> save_job() const { return state_.recording_save->job(); }
    std::optional<recording::PendingWaveformLoad> load_job() const { return state_.recording_load->job(); }
    const std::optional<LastWaveformSave>& last_save() const { return state_.last_waveform_save; }
    AfterSaveAction after_save_action() const { return state_.after_save_action; }
    void set_after_save_action(AfterSaveAction action) { state_.after_save_action = action; }

    // The recording on show: its file name, file, device and the pin layout the file keeps.
    const std::optional<std::string>& replay_file_name() const { return state_.replay_file_name; }
    const std::optional<std::filesystem::path>& replay_path() const { return state_.replay_path; }
    // The recording now on show (none: no file known), its device and the layout its file keeps.
    void remember_replay(const std::optional<std::filesystem::path>& path, std::optional<std::string> device_id,
                         std::uint64_t layout_fingerprint);
    // The shown waveform is a recording of this device whose pin layout has changed since it was
    // stored or last saved.
    bool replay_layout_changed(const capture::Waveform& shown, const model::JtagDevice& device) const;

    // Starts saving the waveform with the device's pin layout: nothing, or the refusal's text.
    // A save with ExistingTarget::Keep (an agent's) only ever creates a new file.
    std::optional<std::string> start_save(capture::Waveform& waveform, const model::JtagDevice& device,
                                          const std::filesystem::path& path,
                                          platform::ExistingTarget existing = platform::ExistingTarget::Replace);
    // Starts loading a recording: nothing, or the refusal's text. snapshot: the selected device,
    // for a load into the main waveform.
    std::optional<std::string> request_load(const std::filesystem::path& path, recording::WaveformLoadTarget target,
                                            const recording::LoadRequestState& state, std::optional<model::JtagDevice> snapshot);
    // Takes the save's progress and end. shown_source: the main waveform's source. Returns what a
    // successful save asked to continue with (Nothing otherwise).
    AfterSaveAction poll_save(std::string_view shown_source);
    // Takes the load's progress and end: a finished recording for the caller to put in place
    // (then loaded_into), or nothing; a failure is reported here.
    std::optional<FinishedWaveformLoad> poll_load();
    // Reports a recording the caller has put in place.
    void loaded_into(std::uint64_t sample_count, const std::filesystem::path& path, recording::WaveformLoadTarget target);

    // Writes the waveform as VCD (or CSV) before returning: the number of samples written, or the
    // error text.
    Result<std::uint64_t, std::string> export_waveform(capture::Waveform& waveform, const model::JtagDevice& device, bool vcd,
                                                       const std::filesystem::path& path, platform::ExistingTarget existing);

    // The native dialogs in front of the file operations; the caller has checked that nothing
    // they would disturb runs. Each logs its own outcome.
    void save_dialog(capture::Waveform& waveform, const model::JtagDevice& device);
    // The chosen file, or nothing when the dialog was cancelled.
    std::optional<std::filesystem::path> load_dialog() const;
    void export_dialog(capture::Waveform& waveform, const model::JtagDevice& device, bool vcd);
    // The Pins drawer asked to save the recording with its pin layout; taken once by the frame,
    // which opens the Save .QM dialog.
    void request_pin_drawer_save() { pin_drawer_save_requested_ = true; }
    bool take_pin_drawer_save_request() { return std::exchange(pin_drawer_save_requested_, false); }

private:
    SharedServices& services_;
    RecordingFilesState state_;
    bool pin_drawer_save_requested_ = false;
};

}  // namespace qv::app
