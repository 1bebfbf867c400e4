/*
 * Checks the JSON report built from a snapshot of the program's state. idle_report fills a
 * snapshot that points at a log, an adapter list and a port list owned by the test; a test then
 * changes the fields it is about, and report_document_json turns the snapshot into the document.
 * One test compares the whole text with a golden copy, others look up single members. The smaller
 * pieces are also called directly: the cursor over recent problems, the waveform analysis forms
 * and the conversion to Unix milliseconds.
 */
#include "agent/documents/report_document.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::agent::documents;

namespace {

// The snapshot keeps the addresses of log, adapters and ports, not copies, so all three must
// outlive it: pass named locals, not temporaries.
ReportSnapshot idle_report(const activity::ActivityLog& log, const std::vector<backends::AdapterDescriptor>& adapters,
                           const std::vector<std::string>& ports) {
    ReportSnapshot r;
    // A fixed time instead of the clock keeps the text repeatable; the golden copy holds the same
    // number.
    r.generated_at_unix_ms = 1'800'000'000'123;
    r.jtag.detected = &adapters;
    r.terminal.ports = &ports;
    r.log = &log;
    r.status = {{"ok", true}};
    r.qm_io_demo_analysis = {{"schema", "quellmar.qm_io_demo_analysis.v1"}};
    return r;
}

// Compared character by character, so indentation, member order and nulls all count. Members stand
// in alphabetical order at every level. Numbers come out in decimal: vid 2555 is 0x09FB and pid
// 24592 is 0x6010. The adapter's empty second field has no member here, while an unset tool path
// does appear, as null.
constexpr const char* kIdleReportGolden = R"({
  "generated_at_unix_ms": 1800000000123,
  "interfaces": {
    "agent_bridge": {
      "authentication": "bearer_verification_code",
      "cli": "developer_compatibility_only",
      "endpoint": null,
      "installed": true,
      "running": false,
      "transport": "streamable_http"
    },
    "jtag": {
      "connected": false,
      "detected": [
        {
          "bus": 3,
          "kind": "usb_blaster",
          "name": "USB-Blaster II",
          "pid": 24592,
          "port": 4,
          "vid": 2555
        }
      ],
      "jtagconfig": null,
      "quartus_stp": null,
      "selected": null,
      "system_console": null,
      "vivado": null
    },
    "terminal": {
      "baud_rate": 115200,
      "connected": false,
      "ports": [
        "/dev/ttyUSB0"
      ],
      "selected_port": null,
      "workflow_status": "idle"
    }
  },
  "ok": true,
  "proof_boundary": "Report analysis is evidence for the recorded capture source. FPGA validation-fixture signals are not physical board power rails.",
  "qm_io_demo_analysis": {
    "schema": "quellmar.qm_io_demo_analysis.v1"
  },
  "recent_warnings_and_errors": [],
  "schema": "quellmar.agent.report.v1",
  "scope": "current_application_state_and_loaded_capture",
  "status": {
    "ok": true
  },
  "waveform_analysis": {
    "available": false,
    "reason": "capture_at_least_two_waveform_samples_before_requesting_analysis"
  }
})";

TEST(ReportDocument, IdleDocumentMatchesGoldenTextIncludingMemberOrder) {
    activity::ActivityLog log;
    // Neither level is a warning or an error, so recent_warnings_and_errors stays empty although
    // the log has two lines.
    activity::push_activity_log_str(log, activity::LogLevel::Info, "started");
    activity::push_activity_log_str(log, activity::LogLevel::Success, "connected");
    const std::vector<backends::AdapterDescriptor> adapters{
        {"USB-Blaster II", std::nullopt, 0x09FB, 0x6010, 3, 4, backends::AdapterKind::UsbBlaster}};
    const std::vector<std::string> ports{"/dev/ttyUSB0"};
    ReportSnapshot r = idle_report(log, adapters, ports);
    // Installed but not running: the endpoint stays null even though a port is given.
    r.agent_bridge = {true, false, 18080};
    r.terminal.selected_port = std::nullopt;  // a stored index past the list
    EXPECT_EQ(report_document_json(r).dump(2), kIdleReportGolden);
}

TEST(ReportDocument, RunningBridgeConnectedAdapterAndFoundToolsAreShown) {
    const activity::ActivityLog log;
    const std::vector<backends::AdapterDescriptor> adapters{
        {"USB-Blaster II", "91d28408", 0x09FB, 0x6010, 3, 4, backends::AdapterKind::UsbBlaster}};
    const std::vector<std::string> ports;
    ReportSnapshot r = idle_report(log, adapters, ports);
    // The reverse of the idle case: not installed yet running. The endpoint now appears with the
    // port in it, so it follows the running flag and not the installed one.
    r.agent_bridge = {false, true, 18080};
    // Setting this pointer is what turns connected to true; no separate flag is set. It points
    // into adapters, which has to stay alive and unchanged while r is used.
    r.jtag.selected = &adapters[0];
    r.jtag.jtagconfig = "/opt/intelFPGA_lite/quartus/bin/jtagconfig";
    r.jtag.vivado = "/opt/Xilinx/Vivado/bin/vivado";
    r.terminal.workflow_status = "running";
    const nlohmann::json doc = report_document_json(r);
    const nlohmann::json& bridge = doc.at("interfaces").at("agent_bridge");
    EXPECT_EQ(bridge.at("endpoint"), "http://127.0.0.1:18080/mcp");
    EXPECT_EQ(bridge.at("installed"), false);
    EXPECT_EQ(bridge.at("running"), true);
    const nlohmann::json& jtag = doc.at("interfaces").at("jtag");
    EXPECT_EQ(jtag.at("connected"), true);
    EXPECT_EQ(jtag.at("selected"), adapters[0].serialize());
    EXPECT_EQ(jtag.at("jtagconfig"), "/opt/intelFPGA_lite/quartus/bin/jtagconfig");
    // A tool that was not found keeps its member with a null value, so at() does not throw.
    EXPECT_EQ(jtag.at("quartus_stp"), nullptr);
    EXPECT_EQ(jtag.at("vivado"), "/opt/Xilinx/Vivado/bin/vivado");
    EXPECT_EQ(doc.at("interfaces").at("terminal").at("workflow_status"), "running");
}

TEST(ReportDocument, RecentProblemsAreTheTwentyNewestWarningsAndErrorsNewestFirst) {
    activity::ActivityLog log;
    for (int i = 0; i < 50; ++i) {
        // Odd numbers are errors and even ones warnings, so both levels have to be merged into one
        // list by age.
        activity::push_activity_log(log, i % 2 ? activity::LogLevel::Error : activity::LogLevel::Warning,
                                    "problem " + std::to_string(i));
        // Information, success and data lines between problems are skipped without counting.
        activity::push_activity_log_str(log, activity::LogLevel::Info, "info");
        activity::push_activity_log_str(log, activity::LogLevel::Success, "ok");
        activity::push_activity_log_str(log, activity::LogLevel::Data, "data");
    }
    const std::vector<backends::AdapterDescriptor> adapters;
    const std::vector<std::string> ports;
    // Copied by value on purpose: at() returns a reference into the temporary document, which is
    // gone after this statement.
    const nlohmann::json problems = report_document_json(idle_report(log, adapters, ports)).at("recent_warnings_and_errors");
    ASSERT_EQ(problems.size(), 20u);
    EXPECT_EQ(problems[0].at("message"), "problem 49");
    EXPECT_EQ(problems[0].at("level"), "error");
    // Each pass pushes four lines and numbering starts at 1, so problem 49 has sequence 4 * 49 + 1
    // = 197.
    EXPECT_EQ(problems[0].at("sequence"), 197u);
    EXPECT_EQ(problems[1].at("level"), "warning");
    // Twenty entries counted down from 49 end at 49 - 19 = 30.
    EXPECT_EQ(problems[19].at("message"), "problem 30");
    EXPECT_TRUE(problems[0].at("timestamp").is_string());
}

TEST(ReportDocument, LogWithoutProblemsGivesAnEmptyList) {
    activity::ActivityLog log;
    activity::push_activity_log_str(log, activity::LogLevel::Info, "a");
    activity::push_activity_log_str(log, activity::LogLevel::Success, "b");
    // The cursor walks the log's own entries, so the log must outlive it. With no problem to find,
    // the first call already reports the end.
    RecentProblemCursor cursor(log.entries);
    EXPECT_EQ(next_recent_problem_json(cursor), std::nullopt);
}

TEST(ReportDocument, WaveformAnalysisForms) {
    EXPECT_EQ(waveform_analysis_json(WaveformAnalysis::too_few_samples()),
              nlohmann::json::parse(R"({"available": false,
                 "reason": "capture_at_least_two_waveform_samples_before_requesting_analysis"})"));
    EXPECT_EQ(waveform_analysis_json(WaveformAnalysis::serialization_failed()),
              nlohmann::json::parse(R"({"available": false, "reason": "validation_serialization_failed"})"));
    // Finished statistics are passed through as they are, with no "available" member added; only
    // the two failure forms carry one.
    const nlohmann::json stats = {{"sample_count", 2}, {"source", "recording"}};
    EXPECT_EQ(waveform_analysis_json(WaveformAnalysis::of(stats)), stats);
}

TEST(ReportDocument, GenerationTimeBeforeNineteenSeventyIsZero) {
    using namespace std::chrono;
    // A time before the epoch is negative and would wrap to a huge value in an unsigned count, so
    // it is held at 0.
    EXPECT_EQ(unix_ms_at(system_clock::time_point(seconds(-5))), 0u);
    // Whole milliseconds only: the last 999 microseconds are dropped, not rounded up to 124.
    EXPECT_EQ(unix_ms_at(system_clock::time_point(microseconds(1'700'000'000'123'999))), 1'700'000'000'123u);
}

}  // namespace
