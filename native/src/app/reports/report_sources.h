#pragma once
// What the reports read from the rest of the window, gathered by MainApp for one call: the main
// waveform and its provenance, the devices, the cable and chain, the terminal, the status line
// and the activity log. The reports change none of it; what they found comes back as a
// ReportOutcome for the caller to apply.

#include "activity/activity_log.h"
#include "analysis/validation/proof_checks.h"
#include "app/capture/capture_state.h"
#include "backends/adapter_connection.h"
#include "capture/waveform_history.h"
#include "model/jtag_device.h"
#include "reports/hardware_diagnostics.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

struct ReportSources {
    // The store's read is not const (it may wait for blocks in flight); the samples stay as they are.
    capture::WaveformHistory& history;
    std::string_view waveform_source;
    bool scan_running = false;
    std::uint32_t tck_hz = 0;
    const backends::ScanStats& counters;
    const AcquisitionRecord& acquisition;
    std::span<const model::JtagDevice> devices;
    const model::JtagDevice* device = nullptr;  // the selected one; none with an empty device list
    std::span<const backends::AdapterDescriptor> adapters;
    std::optional<std::size_t> selected_adapter_index;
    const backends::AdapterDescriptor* connected_adapter = nullptr;
    std::optional<std::uint32_t> actual_tck_hz;  // the clock the connected link runs
    const backends::ChainScanReport* chain = nullptr;
    reports::DiagnosticsTerminal terminal;
    std::string_view status_text;
    std::span<const activity::ActivityLogEntry> log;  // oldest first
    bool cpu_busy = false;
    bool chinese = false;
};

struct ReportLogLine {
    activity::LogLevel level = activity::LogLevel::Info;
    std::string text;
};

// What a report leaves for the rest of the window, applied in this order: the status line, the
// log lines, then the latest validation.
struct ReportOutcome {
    std::optional<std::string> status_text;
    std::vector<ReportLogLine> log_lines;
    std::optional<analysis::validation::WaveformValidation> validation;  // the checks ran on the samples

    void log(activity::LogLevel level, std::string text) { log_lines.push_back({level, std::move(text)}); }
};

}  // namespace qv::app
