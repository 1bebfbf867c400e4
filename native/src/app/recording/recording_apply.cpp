// Putting a loaded recording into the main waveform view or the CPU package view.
#include "app/main_app.h"

#include "waveform/time_scale.h"
#include "app/files/file_helpers.h"
#include "model/pin_layout_fingerprint.h"

namespace qv::app {
namespace {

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

void load_into(capture::WaveformHistory& store, model::LoadedWaveform& recording) {
    std::vector<std::size_t> pins(recording.signal_pins.begin(), recording.signal_pins.end());
    store.load_recording(std::move(recording.samples), pins, std::move(recording.segments), recording.markers_us);
}

void fit_view(capture::WaveformHistory& store, waveform::WaveformViewState& view) {
    waveform::fit_time_scale({store.view, view, store.last_time_us});
}

}  // namespace

void MainApp::apply_loaded_recording(model::LoadedWaveform recording, const std::filesystem::path& path,
                                     std::optional<model::JtagDevice> device_snapshot, recording::WaveformLoadTarget target) {
    const std::string source = recording_source_text(recording.source);
    if (target == recording::WaveformLoadTarget::CpuPackage) {
        cpu.cpu_package_run.reset();
        CpuPackageRun run;
        run.history->history_storage_mode = capture.history->history_storage_mode;
        run.history->ram_buffer_mib = capture.history->ram_buffer_mib;
        run.history->storage_limit_gib = capture.history->storage_limit_gib;
        run.device = recording.device;
        load_into(*run.history, recording);
        fit_view(*run.history, run.waveform_view);
        run.path = path;
        run.waveform_source = source;
        cpu.cpu_package_run = std::move(run);
        window.central_tab = CentralTab::Cpu;
        return;
    }

    model::JtagDevice device = std::move(recording.device);
    if (same_device(device_snapshot, device)) {
        const model::JtagDevice& s = *device_snapshot;
        device.ir_length = s.ir_length;
        device.bsr_length = s.bsr_length;
        device.idcode = s.idcode;
        device.idcode_mask = s.idcode_mask;
        device.idcode_patterns = s.idcode_patterns;
        device.sample_instruction = s.sample_instruction;
        device.idcode_instruction = s.idcode_instruction;
        device.sample_needs_review = s.sample_needs_review;
        selected_device() = std::move(device);
    } else {
        // A recording of another device carries no instruction we could trust to shift.
        device.sample_instruction.reset();
        device.idcode_instruction.reset();
        model.devices.push_back(std::move(device));
        model.selected_device_index = model.devices.size() - 1;
    }
    reset_scan_status();
    load_into(*capture.history, recording);
    fit_view(*capture.history, capture.waveform_view);
    capture.waveform_validation.reset();
    capture.waveform_source = source;
    recording_files.replay_file_name = path_file_name_text(path);
    recording_files.replay_path = path;
    recording_files.replay_device_id = selected_device().id;
    recording_files.replay_layout_fingerprint = model::pin_layout_fingerprint(selected_device().pins);
    window.setup_guide_active = false;
    window.central_tab = CentralTab::Waveform;
}

void MainApp::reset_scan_status() {
    capture.capture_counters = backends::ScanStats{};
    capture.capture_counters.capacity = capture.scan_buffer_capacity;
    capture.scan_running = false;
    capture.capture_receive = CaptureReceiveStats{};
    capture.stop_status = CaptureStopStatus{};
    adapters.chain_result.reset();
    adapters.idcode_check_job.reset();
    adapters.scan_after_idcode_check = false;
}

}  // namespace qv::app