#pragma once
// The hardware diagnostics report ("quellmar.hardware_diagnostics.v1"): the build, adapters,
// TCK, chain, vendor tools, device models, capture statistics, proof checks, the demo-design
// I/O analysis, the serial terminal, nine readiness checks and the newest log lines. Built from
// a snapshot of the application's state; it never fails.

#include "activity/activity_log.h"
#include "analysis/validation/proof_checks.h"
#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"
#include "backends/scan_batch.h"
#include "model/jtag_device.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qv::reports {

inline constexpr std::size_t kDiagnosticsLogEntries = 100;

struct DiagnosticsTerminal {
    std::uint32_t baud_rate = 0;
    bool connected = false;
    bool log_enabled = false;
    std::optional<std::string> log_path;  // display text
    bool macro_enabled = false;
    bool macro_running = false;
    std::optional<std::string> selected_port;
};

// Found tool paths as display text; none when the search found nothing.
struct VendorTools {
    std::optional<std::string> jtagconfig;
    std::optional<std::string> quartus_stp;
    std::optional<std::string> vivado;
};

struct DiagnosticsInputs {
    std::span<const backends::AdapterDescriptor> adapters;
    std::optional<std::size_t> selected_adapter_index;
    const backends::AdapterDescriptor* connected_adapter = nullptr;
    std::optional<std::uint32_t> actual_tck_hz;  // only while an FTDI MPSSE connection is open
    std::uint32_t requested_tck_hz = 0;
    const backends::ChainScanReport* chain = nullptr;
    VendorTools tools;
    std::span<const model::JtagDevice> devices;
    const model::JtagDevice* selected_device = nullptr;  // none with an empty device list
    backends::ScanStats scan_stats;
    bool running = false;
    std::uint64_t sample_count = 0;
    std::uint64_t retained_validation_sample_count = 0;
    std::string source;
    const analysis::validation::WaveformValidation* validation = nullptr;  // none: checks did not run
    nlohmann::json qm_io_demo_analysis = nlohmann::json::object();
    DiagnosticsTerminal terminal;
    std::string status_text;
    std::span<const activity::ActivityLogEntry> log;  // oldest first
    std::uint64_t generated_at_unix_ms = 0;
};

// Visible pins of a digital kind that have a boundary-register capture cell.
std::uint64_t observable_pin_count(const model::JtagDevice& device);

nlohmann::json hardware_diagnostics_json(const DiagnosticsInputs& inputs);

}  // namespace qv::reports
