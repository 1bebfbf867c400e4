/*
 * Turns a ReportSnapshot into the JSON report agents read. report_document_json calls one builder
 * for each interface, reads the log through a RecentProblemCursor, and copies the status and demo
 * analysis in as they were given. Absent values become null or an empty array instead of dropping
 * their key, so readers find the same top-level layout each time. The lists, adapter and log are
 * reached through pointers, so they must stay alive during the call.
 */
#include "agent/documents/report_document.h"

#include "base/json/json_or_null.h"

namespace qv::agent::documents {

namespace {

using nlohmann::json;

using base::json::or_null;

// A null pointer and an empty list both give [], so a reader cannot tell them apart here.
json adapters_json(const std::vector<backends::AdapterDescriptor>* adapters) {
    json list = json::array();
    if (adapters != nullptr)
        for (const auto& adapter : *adapters) list.push_back(adapter.serialize());
    return list;
}

// The endpoint is null while the bridge is stopped, even if a port is set, so agents are not sent
// to an address that does not answer.
json bridge_object(const BridgeInterface& bridge) {
    return {{"authentication", "bearer_verification_code"},
            {"cli", "developer_compatibility_only"},
            {"endpoint", bridge.running ? json(bridge_endpoint(bridge.port)) : json(nullptr)},
            {"installed", bridge.installed},
            {"running", bridge.running},
            {"transport", "streamable_http"}};
}

// "connected" follows from having a selected adapter and not from a flag of its own, so adapters
// can be detected while it is false.
json jtag_object(const JtagInterface& jtag) {
    return {{"connected", jtag.selected != nullptr},
            {"detected", adapters_json(jtag.detected)},
            {"jtagconfig", or_null(jtag.jtagconfig)},
            {"quartus_stp", or_null(jtag.quartus_stp)},
            {"selected", jtag.selected ? jtag.selected->serialize() : json(nullptr)},
            {"system_console", or_null(jtag.system_console)},
            {"vivado", or_null(jtag.vivado)}};
}

json terminal_object(const TerminalInterface& terminal) {
    return {{"baud_rate", terminal.baud_rate},
            {"connected", terminal.connected},
            {"ports", terminal.ports ? json(*terminal.ports) : json::array()},
            {"selected_port", or_null(terminal.selected_port)},
            {"workflow_status", terminal.workflow_status}};
}

json recent_problems(const activity::ActivityLog* log) {
    json list = json::array();
    if (log == nullptr) return list;
    // The cursor reads the log's entries in place, so the log must not change until the loop ends.
    // Problems come out newest first.
    RecentProblemCursor cursor(log->entries);
    while (auto problem = next_recent_problem_json(cursor)) list.push_back(std::move(*problem));
    return list;
}

}  // namespace

// Walks backwards and keeps its place between calls. If only positions 1 and 3 of five entries are
// warnings or errors, the first call returns 3, the second 1 and the third nothing, provided the
// count limit allows two.
std::optional<json> RecentProblemCursor::next() {
    while (remaining_count_ > 0 && remaining_entries_ > 0) {
        // remaining_entries_ counts the entries not yet visited, so decrementing it first gives
        // the index of the last of them. Skipped entries are passed for good.
        const activity::ActivityLogEntry& entry = (*entries_)[--remaining_entries_];
        if (entry.level != activity::LogLevel::Warning && entry.level != activity::LogLevel::Error) continue;
        // Only a returned problem uses up the limit; entries of other levels do not.
        --remaining_count_;
        return json{{"level", activity::activity_level_name(entry.level)},
                    {"message", entry.message},
                    {"sequence", entry.sequence},
                    {"timestamp", entry.time_text}};
    }
    return std::nullopt;
}

std::uint64_t unix_ms_at(std::chrono::system_clock::time_point when) {
    const auto since = when.time_since_epoch();
    // A time before the epoch would wrap to a huge number in the unsigned result, so it is
    // reported as 0. Fractions of a millisecond are cut off: 1,999 microseconds give 1.
    if (since.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::string bridge_endpoint(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/mcp"; }

// The two failure outcomes give an object with "available" false and a fixed reason. Statistics
// leaves the switch and is returned unchanged, so its members are whatever the analysis put there.
json waveform_analysis_json(const WaveformAnalysis& analysis) {
    switch (analysis.outcome) {
        case WaveformAnalysis::Outcome::TooFewSamples:
            return {{"available", false},
                    {"reason", "capture_at_least_two_waveform_samples_before_requesting_analysis"}};
        case WaveformAnalysis::Outcome::SerializationFailed:
            return {{"available", false}, {"reason", "validation_serialization_failed"}};
        case WaveformAnalysis::Outcome::Statistics:
            break;
    }
    return analysis.statistics;
}

// "ok" is always true: it says that the report was built, not that the bridge runs or that an
// analysis is available. Those facts are in their own sections.
json report_document_json(const ReportSnapshot& s) {
    return {{"generated_at_unix_ms", s.generated_at_unix_ms},
            {"interfaces",
             {{"agent_bridge", bridge_object(s.agent_bridge)},
              {"jtag", jtag_object(s.jtag)},
              {"terminal", terminal_object(s.terminal)}}},
            {"ok", true},
            {"proof_boundary",
             "Report analysis is evidence for the recorded capture source. FPGA validation-fixture signals are not "
             "physical board power rails."},
            {"qm_io_demo_analysis", s.qm_io_demo_analysis},
            {"recent_warnings_and_errors", recent_problems(s.log)},
            {"schema", "quellmar.agent.report.v1"},
            {"scope", "current_application_state_and_loaded_capture"},
            {"status", s.status},
            {"waveform_analysis", waveform_analysis_json(s.waveform_analysis)}};
}

}  // namespace qv::agent::documents
