#pragma once
// The report document: everything the application can see in one JSON object, the interfaces
// it can use, the status document, the waveform analysis, the demo-design I/O analysis and the
// newest warnings and errors. Built from a snapshot record; it never fails.

#include "activity/activity_log.h"
#include "backends/adapter_descriptor.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::agent::documents {

inline constexpr std::size_t kRecentProblemLimit = 20;

struct BridgeInterface {
    bool installed = false;
    bool running = false;
    std::uint16_t port = 0;  // meaningful only while running
};

// The JTAG side: adapters, the connected one and the vendor tools found (display text).
struct JtagInterface {
    const std::vector<backends::AdapterDescriptor>* detected = nullptr;
    const backends::AdapterDescriptor* selected = nullptr;
    std::optional<std::string> jtagconfig;
    std::optional<std::string> quartus_stp;
    std::optional<std::string> system_console;
    std::optional<std::string> vivado;
};

struct TerminalInterface {
    std::uint32_t baud_rate = 115200;
    bool connected = false;
    const std::vector<std::string>* ports = nullptr;
    std::optional<std::string> selected_port;
    std::string workflow_status = "idle";
};

// What the waveform analysis came to: too few samples, statistics that could not be written,
// or the statistics object itself.
struct WaveformAnalysis {
    enum class Outcome : std::uint8_t { TooFewSamples = 0, SerializationFailed = 1, Statistics = 2 };
    Outcome outcome = Outcome::TooFewSamples;
    nlohmann::json statistics;

    static WaveformAnalysis too_few_samples() { return {}; }
    static WaveformAnalysis serialization_failed() { return {Outcome::SerializationFailed, nullptr}; }
    static WaveformAnalysis of(nlohmann::json statistics) { return {Outcome::Statistics, std::move(statistics)}; }
};

struct ReportSnapshot {
    std::uint64_t generated_at_unix_ms = 0;
    BridgeInterface agent_bridge;
    JtagInterface jtag;
    TerminalInterface terminal;
    const activity::ActivityLog* log = nullptr;
    nlohmann::json status = nlohmann::json::object();
    WaveformAnalysis waveform_analysis;
    nlohmann::json qm_io_demo_analysis = nlohmann::json::object();
};

// Walks the activity log from its newest entry and yields the warnings and errors, at most 20.
class RecentProblemCursor {
public:
    explicit RecentProblemCursor(const std::vector<activity::ActivityLogEntry>& entries)
        : entries_(&entries), remaining_entries_(entries.size()) {}
    // The next entry as {level, message, sequence, timestamp}, or nothing at the end.
    std::optional<nlohmann::json> next();

private:
    const std::vector<activity::ActivityLogEntry>* entries_;
    std::size_t remaining_entries_;
    std::size_t remaining_count_ = kRecentProblemLimit;
};

// Same as next() on the cursor; the name the report's walk goes by.
inline std::optional<nlohmann::json> next_recent_problem_json(RecentProblemCursor& cursor) { return cursor.next(); }

// Milliseconds since 1970 (truncated), 0 for a time before 1970.
std::uint64_t unix_ms_at(std::chrono::system_clock::time_point when);

// "http://127.0.0.1:{port}/mcp".
std::string bridge_endpoint(std::uint16_t port);

nlohmann::json waveform_analysis_json(const WaveformAnalysis& analysis);

nlohmann::json report_document_json(const ReportSnapshot& snapshot);

}  // namespace qv::agent::documents
