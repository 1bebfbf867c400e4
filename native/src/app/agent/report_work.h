#pragma once
// The agent report in two halves. The UI thread takes what the document needs from the
// application in one short step (the status, the interfaces, the log, and the retained samples
// as a snapshot that copies nothing); a worker then does the slow rest: reading every retained
// sample, the proof checks, the demo-design I/O analysis and the vendor-tool searches.

#include "app/capture/capture_state.h"
#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"
#include "capture/retained_snapshot.h"
#include "model/history_sample.h"
#include "model/jtag_device.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

struct ReportWork {
    // The whole document but its two analyses and the vendor tools.
    nlohmann::json document;
    // None when nothing is retained or the store cannot be read (counted as no samples).
    std::optional<capture::RetainedSnapshot> samples;
    std::optional<model::JtagDevice> device;  // the selected one; none with an empty device list
    std::string source_label;
    // The rest of the demo-design analysis's inputs.
    bool scan_running = false;
    std::vector<model::CaptureSegment> segments;
    AcquisitionRecord acquisition;
    std::optional<backends::AdapterDescriptor> adapter;
    std::optional<backends::ChainScanReport> chain;
    std::uint64_t dropped_samples = 0;
    std::uint64_t generated_at_unix_ms = 0;
};

// Taken on the UI thread by AgentController::take_report_work.

// Any thread. The finished document; none when `stop` was set before the end.
std::optional<nlohmann::json> finish_report(ReportWork work, const std::atomic<bool>* stop = nullptr);

}  // namespace qv::app
