#pragma once
// Fields of the main window for the device models, the adapter connection, boundary-scan
// capture, the cable watch and the waveform file jobs.

#include "model/jtag_device.h"
#include "app/files/file_helpers.h"
#include "backends/adapter_connection.h"
#include "backends/adapter_enumeration.h"
#include "backends/chain_jobs.h"
#include "platform/channel.h"
#include "platform/clock.h"
#include "model/capture_segment_meta.h"
#include "recording/load_job.h"
#include "recording/recording_jobs_control.h"
#include "recording/save_job.h"
#include "backends/scan_backends.h"
#include "backends/scan_session.h"
#include "capture/waveform_history.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::app {

// The provenance of the current capture segment with the model it was captured under.
struct AcquisitionRecord : model::CaptureSegmentMeta {
    std::optional<model::JtagDevice> acquisition_model;
};

// What the Capture Quality panel shows besides the worker's statistics.
struct CaptureReceiveStats {
    std::uint64_t scans_received = 0;
    std::optional<std::chrono::steady_clock::time_point> last_receive;
};

// The adapter fields the presence probe compares.
struct AdapterIdentity {
    std::string name;
    std::optional<std::string> serial_number;
    std::uint16_t vid = 0, pid = 0, bus = 0, port = 0;
    std::uint8_t kind = 0;
    friend bool operator==(const AdapterIdentity&, const AdapterIdentity&) = default;
};
AdapterIdentity adapter_identity(const backends::AdapterDescriptor& adapter);

struct CableWatch {
    std::optional<platform::Receiver<backends::AdapterPresence>> probe;
    std::optional<AdapterIdentity> identity;
    std::optional<std::chrono::steady_clock::time_point> next_probe_at;
    std::uint8_t absent_count = 0;
};

// The one probe of the cable watch: sends one presence answer on the sender.
using PresenceProbe = std::function<void(backends::AdapterDescriptor, platform::Sender<backends::AdapterPresence>)>;

struct LastWaveformSave {
    std::filesystem::path path;
    Result<std::uint64_t, std::string> outcome = std::uint64_t{0};  // bytes written, or the failure
    std::uint64_t sample_count = 0;
};

inline constexpr std::uint8_t AFTER_SAVE_CLOSE = 0;
inline constexpr std::uint8_t AFTER_SAVE_OPEN_LOAD = 1;
inline constexpr std::uint8_t AFTER_SAVE_NOTHING = 2;

// The CPU package view's own waveform, loaded from a recording.
struct CpuPackageRun {
    std::unique_ptr<capture::WaveformHistory> history = std::make_unique<capture::WaveformHistory>();
    std::filesystem::path path;
    std::string waveform_source;
    model::JtagDevice device;
    std::size_t scale_index = 6;
    std::uint8_t time_unit = 1;
};

struct CaptureState {
    CaptureState();

    // Device models; never empty. Read through MainApp::selected_device.
    std::vector<model::JtagDevice> devices;
    std::size_t selected_device_index = 0;

    // Capture settings.
    std::uint32_t tck_hz = 15'000'000;
    std::uint64_t sample_interval_us = 1000;
    std::uint64_t scan_batch_size = 64;
    std::uint64_t scan_buffer_capacity = 32'768;
    bool follow_tail = true;  // the "Follow live capture" preference

    // Capture.
    // Boxed: the store owns a cache writer thread and does not move.
    std::unique_ptr<capture::WaveformHistory> history = std::make_unique<capture::WaveformHistory>();
    std::optional<backends::ScanSession> scan_session;
    bool scan_running = false;
    backends::ScanStats capture_counters;
    AcquisitionRecord acquisition;
    CaptureStopStatus stop_status;
    CaptureReceiveStats capture_receive;
    std::optional<std::uint64_t> retention_last_us;
    std::vector<std::size_t> decode_pins;
    std::string waveform_source = "empty";
    std::optional<std::string> waveform_validation;
    std::size_t scale_index = 6;
    std::uint8_t time_unit = 1;
    backends::ScanBackendStarters scan_backends = backends::default_scan_backends();

    // JTAG adapter and chain identification.
    backends::AdapterState adapters;
    std::optional<platform::Receiver<backends::ChainScanMessage>> idcode_check_job;
    bool scan_after_idcode_check = false;
    bool workspace_trust_prompt = false;
    std::optional<std::string> chain_result;  // the last chain or JTAG fault text
    CableWatch cable_watch;
    PresenceProbe presence_probe;
    // Subsystem 17's hardware users; while one runs, Start Scan and chain reads wait.
    bool cpu_task_running = false;
    bool cpu_waveform_running = false;

    // Waveform files.
    // Boxed: the controllers own their worker threads.
    std::unique_ptr<recording::RecordingSaveController> recording_save = std::make_unique<recording::RecordingSaveController>();
    std::unique_ptr<recording::WaveformLoadController> recording_load = std::make_unique<recording::WaveformLoadController>();
    std::optional<std::string> recording_save_device_id;  // id of the device the running save took
    std::optional<LastWaveformSave> last_waveform_save;
    std::uint8_t after_save_action = AFTER_SAVE_NOTHING;
    std::optional<std::string> replay_file_name;
    std::optional<std::filesystem::path> replay_path;
    std::optional<std::string> replay_device_id;
    std::uint64_t replay_layout_fingerprint = 0;
    std::optional<CpuPackageRun> cpu_package_run;
    // Set when a successful save asks the window to close (the shell reads and clears it).
    bool close_window_requested = false;
    bool load_dialog_requested = false;
};

}  // namespace qv::app