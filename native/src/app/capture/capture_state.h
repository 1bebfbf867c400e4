#pragma once
// The window's capture fields: settings, the main waveform, the running scan session and the
// provenance of the current capture segment.

#include "analysis/validation/proof_checks.h"
#include "app/capture/capture_settings.h"
#include "app/capture/scan_start_end.h"
#include "app/files/file_helpers.h"
#include "backends/cable_lease.h"
#include "backends/scan_session.h"
#include "capture/waveform.h"
#include "model/capture_segment_meta.h"
#include "model/jtag_device.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

// What the settings, the details drawer and the workspace file set.
struct CaptureState {
    CaptureState();

    CaptureSettings settings;

    // The main tab's waveform; it shows the model's selected device.
    capture::Waveform waveform;
    // The capture's lease on the JTAG cable, held from its start until it is stopped.
    backends::CableLeaseToken cable_lease;
    std::optional<backends::ScanSession> scan_session;
    bool scan_running = false;
    // Start Scans that reached the chain read, and how the last of them ended.
    std::uint64_t scan_start_attempts = 0;
    std::optional<ScanStartEnd> scan_start_end;
    // IR lengths an agent gave for the Start Scan under way, in place of the Device page's.
    std::optional<std::vector<std::optional<std::uint32_t>>> start_ir_lengths;
    backends::ScanStats capture_counters;
    AcquisitionRecord acquisition;
    CaptureStopStatus stop_status;
    CaptureReceiveStats capture_receive;
    std::optional<std::uint64_t> retention_last_us;
    std::vector<std::size_t> decode_pins;
    // A frame's scans and kept samples: emptied after each frame but kept allocated, since
    // buffers made afresh every frame cost a page fault per page they touch.
    std::vector<backends::ScanRecord> intake_scans;
    std::vector<model::HistorySample> intake_kept;
    // The latest proof-check result; cleared whenever the samples or the pins change.
    std::optional<analysis::validation::WaveformValidation> waveform_validation;
    // Start Scan waits for the scan review window's answer.
    bool scan_review_prompt = false;
};

}  // namespace qv::app
