// Putting a loaded recording into the main waveform view or the CPU package view.
#include "app/main_app.h"

#include "app/capture/capture_operations.h"
#include "app/files/file_helpers.h"
#include "app/recording/recording_operations.h"
#include "model/pin_layout_fingerprint.h"
#include "waveform/record.h"
#include "waveform/time_scale.h"

namespace qv::app {
namespace {

// Matching ids settle it at once. Otherwise the names must be equal and nonempty, and the part
// numbers must not contradict each other; a part number missing on either side is no
// contradiction. Differing ids alone do not rule out a match.
bool same_device(const std::optional<model::JtagDevice>& snapshot, const model::JtagDevice& loaded) {
    if (!snapshot) return false;
    if (!snapshot->id.empty() && snapshot->id == loaded.id) return true;
    const bool part_numbers_clash = !snapshot->part_number.empty() && !loaded.part_number.empty() &&
                                    snapshot->part_number != loaded.part_number;
    return !snapshot->name.empty() && snapshot->name == loaded.name && !part_numbers_clash;
}

std::string recording_source_text(const std::string& source) {
    return source.empty() ? std::string("recording-file") : "recording-file:" + source;
}

// The recording's device becomes the model's selection: the same device keeps what was read
// from the chain, another one is added and selected.
void select_recording_device(MainApp& app, model::JtagDevice device, const std::optional<model::JtagDevice>& snapshot) {
    if (same_device(snapshot, device)) {
        const model::JtagDevice& s = *snapshot;
        // These fields come from the snapshot, while the pins and the rest stay as the recording
        // has them. They must be copied before the assignment below replaces the selected device,
        // which is the entry the snapshot is taken to describe.
        device.ir_length = s.ir_length;
        device.bsr_length = s.bsr_length;
        device.idcode = s.idcode;
        device.idcode_mask = s.idcode_mask;
        device.idcode_patterns = s.idcode_patterns;
        device.sample_instruction = s.sample_instruction;
        device.idcode_instruction = s.idcode_instruction;
        device.sample_needs_review = s.sample_needs_review;
        selected_device(app) = std::move(device);
    } else {
        // A recording of another device carries no instruction we could trust to shift.
        device.sample_instruction.reset();
        device.idcode_instruction.reset();
        app.model.devices.push_back(std::move(device));
        // The index is taken after the push, so it points at the device just added.
        app.model.selected_device_index = app.model.devices.size() - 1;
    }
}

// A fresh CPU package waveform with the recording's device, under the main store's budget.
capture::Waveform& open_cpu_package_run(CpuState& cpu, const capture::WaveformHistory& main_store,
                                        model::JtagDevice device, const std::filesystem::path& path) {
    // The argument of emplace is built before emplace destroys the old value, so without this
    // reset the old and new runs would exist together for a moment.
    cpu.cpu_package_run.reset();
    CpuPackageRun& run = cpu.cpu_package_run.emplace(CpuPackageRun{capture::Waveform(std::move(device)), path});
    capture::WaveformHistory& store = run.waveform.history();
    // The storage settings go in before the caller loads any samples into this store.
    store.history_storage_mode = main_store.history_storage_mode;
    store.ram_buffer_mib = main_store.ram_buffer_mib;
    store.storage_limit_gib = main_store.storage_limit_gib;
    return run.waveform;
}

}  // namespace

// Fills one of two waveforms from the recording, consuming its parts by move. The main path first
// settles the selected device, then loads, then records which file is being replayed; the CPU path
// builds its own run and leaves the model's selection alone.
void apply_loaded_recording(MainApp& app, model::LoadedWaveform recording, const std::filesystem::path& path,
                                     std::optional<model::JtagDevice> device_snapshot, recording::WaveformLoadTarget target) {
    const bool cpu_package = target == recording::WaveformLoadTarget::CpuPackage;
    if (!cpu_package) {
        select_recording_device(app, std::move(recording.device), device_snapshot);
        app.capture().reset_scan_status();
    }
    // Just one branch is evaluated, so the device is moved once: here for the CPU package, or
    // above into the model for the main view.
    capture::Waveform& shown = cpu_package
                                   ? open_cpu_package_run(app.cpu, app.capture().waveform().history(), std::move(recording.device), path)
                                   : app.capture().waveform();
    const std::vector<std::size_t> pins(recording.signal_pins.begin(), recording.signal_pins.end());
    shown.load_recording(std::move(recording.samples), pins, std::move(recording.segments), recording.markers_us);
    // Fitting follows the load so that it works on the new record.
    waveform::fit_time_scale(waveform::record_of(shown).fields());
    shown.set_source(recording_source_text(recording.source));
    if (cpu_package) {
        app.window.central_tab = CentralTab::Cpu;
        // Leaving here keeps the main view's validation and replay details as they were.
        return;
    }

    // An earlier validation result described the samples that were just replaced.
    app.capture().set_waveform_validation(std::nullopt);
    app.recording_files.replay_file_name = path_file_name_text(path);
    app.recording_files.replay_path = path;
    // The id and the fingerprint are read from the selected device because recording.device has
    // been moved from by now.
    app.recording_files.replay_device_id = selected_device(app).id;
    app.recording_files.replay_layout_fingerprint = model::pin_layout_fingerprint(selected_device(app).pins);
    app.window.setup_guide_active = false;
    app.window.central_tab = CentralTab::Waveform;
}

}  // namespace qv::app
