#pragma once
// The status document agents poll: a snapshot record of the live application state turned into
// one JSON object (keys sorted at every level). The application fills the record on the UI
// thread; building the document reads nothing else and cannot fail.

#include "activity/activity_log.h"
#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"
#include "model/jtag_device.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qv::agent::documents {

inline constexpr std::string_view kApplicationName = "Quellmar Vorn";
inline constexpr std::string_view kApplicationVersion = "1.0.1";

struct AdapterStatus {
    const backends::AdapterDescriptor* connected = nullptr;
    std::optional<std::uint32_t> actual_tck_hz;  // as the connected adapter reports it
    std::uint32_t requested_tck_hz = 0;
};

enum class BoardPendingPhase : std::uint8_t { PreparedNotLaunched = 0, UnknownAfterLaunch = 1 };

// The board-control session as the host remembers it.
struct BoardSessionStatus {
    struct Pending {
        std::uint32_t sequence = 0;
        std::uint8_t opcode = 0;
        BoardPendingPhase phase = BoardPendingPhase::PreparedNotLaunched;
    };
    bool initialization_attempted = false;
    bool initialized = false;
    std::uint32_t sequence = 0;
    std::optional<Pending> pending;
};

struct OperationFlags {
    bool capture_running = false;
    bool chain_scan_running = false;
    bool cpu_debug_read_running = false;
    bool cpu_operation_running = false;
    bool terminal_macro_running = false;
};

struct TelemetryStatus {
    std::uint64_t buffer_capacity = 0;
    std::uint64_t buffered_samples = 0;
    std::uint64_t configured_sample_interval_us = 1000;
    std::uint64_t dropped_samples = 0;
    double effective_samples_per_second = 0.0;  // written as null when not finite
    double scans_per_second = 0.0;
    std::uint64_t scans_total = 0;
};

// The serial terminal and its macro or workflow run.
struct TerminalRunStatus {
    std::uint32_t baud_rate = 115200;
    bool connected = false;
    bool macro_enabled = true;
    std::optional<std::string> macro_error;
    std::optional<std::string> macro_error_code;
    std::uint64_t macro_run_id = 0;
    std::string macro_status = "idle";
    std::uint64_t macro_step_count = 0;
    std::optional<std::uint64_t> macro_step_index;
    std::optional<std::string> selected_port;
};

struct WaveformStatus {
    std::string capture_source = "empty";
    bool preserve_previous_scans = true;
    bool store_holds_samples = false;
    std::uint64_t recording_points = 0;
};

struct WaveformLoadStatus {
    std::filesystem::path path;
    std::uint8_t percent = 0;
    std::string target;  // "main_waveform" or "cpu_package"
};

struct WaveformSaveStatus {
    std::filesystem::path path;
    std::uint8_t percent = 0;
};

struct SavedRecording {
    std::uint64_t sample_count = 0;
    std::uint64_t size_bytes = 0;
};
struct LastWaveformSaveStatus {
    std::filesystem::path path;
    std::variant<SavedRecording, std::string> outcome;  // the file written, or the save error text
};

struct WaveformReportStatus {
    std::string message;
    std::filesystem::path metadata_path;
    std::filesystem::path output_path;
    std::string state;
    std::string target;
};

struct StatusSnapshot {
    AdapterStatus adapter;
    const backends::ChainScanReport* chain = nullptr;
    nlohmann::json cpu_package = nlohmann::json::object();
    BoardSessionStatus board_session;
    std::optional<std::string> last_jtag_error;
    std::optional<LastWaveformSaveStatus> last_waveform_save;
    const activity::ActivityLog* log = nullptr;
    OperationFlags operations;
    const model::JtagDevice* selected_model = nullptr;  // null only for an empty device list
    std::string status_text;
    TelemetryStatus telemetry;
    TerminalRunStatus terminal;
    WaveformStatus waveform;
    std::optional<WaveformLoadStatus> waveform_load;
    std::optional<WaveformReportStatus> waveform_report;
    std::optional<WaveformSaveStatus> waveform_save;
};

// Pin counts of the selected model.
struct ModelPinCounts {
    std::uint64_t pins = 0;
    std::uint64_t visible = 0;
    std::uint64_t observable = 0;  // visible, signal-capable and with a capture cell
};
ModelPinCounts count_model_pins(const model::JtagDevice& device);

// A rate as JSON: the number when finite, null otherwise.
nlohmann::json finite_or_null(double value);

nlohmann::json status_document_json(const StatusSnapshot& snapshot);

// The parts other documents share.
nlohmann::json terminal_status_object(const TerminalRunStatus& terminal);
nlohmann::json chain_object(const backends::ChainScanReport* chain);

}  // namespace qv::agent::documents
