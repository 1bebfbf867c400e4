// The status, report and AI Debug commands answered by the application itself.
#include "app/main_app.h"
#include "support/controller_state.h"

#include "app/agent/agent_controller.h"
#include "support/cable_holders.h"
#include "support/pty_board.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace qv::app {
namespace {

// Each test gets a fresh application in its own temporary folder and calls the agent controller
// directly on the test thread. No bridge connection is involved, so a test can set controller
// state, run a command and compare the reply with that same state.
class AgentDocuments : public ::testing::Test {
protected:
    test::TempFolder dir;  // before `app`, which is made in it
    MainApp app = [this] {
        StartupInputs in;
        in.per_user_folder = dir.path();
        return MainApp::create(in);
    }();

    agent::http::AgentReply run(agent::AgentCommand command) {
        return app.agent().execute(std::move(command), platform::monotonic_now());
    }

    // Each sample holds the levels 0 and 1 for two signals, with times 1000 apart: samples(3) has
    // indices 0, 1, 2 and times 0, 1000, 2000.
    static std::vector<model::HistorySample> samples(std::size_t count) {
        std::vector<model::HistorySample> out;
        for (std::size_t i = 0; i < count; ++i) out.push_back({{0, 1}, {}, i, 1000 * i});
        return out;
    }

private:
};

TEST_F(AgentDocuments, IdleStatusDescribesTheStartUpState) {
    const agent::http::AgentReply reply = run(agent::command::Status{});
    ASSERT_EQ(reply.status, 200);
    const nlohmann::json& doc = reply.body;
    EXPECT_EQ(doc.at("ok"), true);
    // Compared with the live model rather than a fixed name, so a different default device does
    // not break the test.
    EXPECT_EQ(doc.at("selected_model").at("name"), app.model().selected_device().name);
    EXPECT_EQ(doc.at("selected_model").at("pin_count"), app.model().selected_device().pins.size());
    EXPECT_EQ(doc.at("waveform").at("capture_source"), "empty");
    EXPECT_EQ(doc.at("waveform").at("recording_points"), 0);
    EXPECT_EQ(doc.at("waveform").at("next_capture_preserves_history"), false);
    EXPECT_EQ(doc.at("terminal").at("baud_rate"), 115200);
    EXPECT_EQ(doc.at("terminal").at("macro_status"), "idle");
    EXPECT_EQ(doc.at("operations").at("terminal_macro_running"), false);
    EXPECT_EQ(doc.at("logs").at("total"), app.services().activity().activity_log.entries.size());
    EXPECT_EQ(doc.at("logs").at("latest_sequence"), app.services().activity().activity_log.sequence);
    // at() throws on an absent key, so these checks require the member to be present and null, not
    // left out.
    EXPECT_EQ(doc.at("cpu_package").at("profile"), nullptr);
    EXPECT_EQ(doc.at("waveform_load"), nullptr);
    EXPECT_EQ(doc.at("waveform_save"), nullptr);
    EXPECT_EQ(doc.at("chain"), nullptr);
    EXPECT_EQ(doc.at("adapter").at("requested_tck_hz"), app.capture().settings().tck_hz);
    // nlohmann::json keeps object keys sorted, so the first and last keys bound the whole
    // document: a new top-level member sorting before "adapter" or after "waveform_save" fails
    // here.
    EXPECT_EQ(doc.begin().key(), "adapter");
    EXPECT_EQ((--doc.end()).key(), "waveform_save");
}

TEST_F(AgentDocuments, RunningCaptureShowsItsCountersAndFlags) {
    // Only the cable holder is set; no scan runs, so the counters written below stay as they are
    // until the status is read.
    test::hold_cable(app, backends::CableHolder::Capture);
    qv::test::capture_state(app).capture_counters.received = 640;
    // JSON has no NaN. A NaN stored as a json number turns into null only when dumped and would
    // not equal nullptr here, so the status has to put null in the document itself.
    qv::test::capture_state(app).capture_counters.scans_per_second = std::numeric_limits<double>::quiet_NaN();
    qv::test::capture_state(app).capture_counters.effective_samples_per_second = 512.0;
    app.capture().settings().sample_interval_us = 250;
    const nlohmann::json doc = app.agent().status_json();
    EXPECT_EQ(doc.at("operations").at("capture_running"), true);
    EXPECT_EQ(doc.at("telemetry").at("scans_total"), 640);
    EXPECT_EQ(doc.at("telemetry").at("scans_per_second"), nullptr);
    EXPECT_EQ(doc.at("telemetry").at("effective_samples_per_second"), 512.0);
    EXPECT_EQ(doc.at("telemetry").at("configured_sample_interval_us"), 250);
}

TEST_F(AgentDocuments, LoadedRecordingCountsPointsAndPreservesHistory) {
    app.capture().waveform().load_recording(samples(3), {0, 1}, {}, {});
    app.capture().waveform().set_source("recording");
    const nlohmann::json status = app.agent().status_json();
    // Points are samples times signals: 3 samples of 2 signals make 6, while the report's
    // sample_count below stays 3.
    EXPECT_EQ(status.at("waveform").at("recording_points"), 6);
    EXPECT_EQ(status.at("waveform").at("capture_source"), "recording");
    // Checked against the history's own answer, so the status cannot drift from the rule the
    // capture uses.
    EXPECT_EQ(status.at("waveform").at("next_capture_preserves_history"),
              app.capture().waveform().history().preserves_previous_scans());

    const agent::http::AgentReply report = run(agent::command::Report{});
    ASSERT_EQ(report.status, 200);
    // The proof-check statistics of the three samples; the demo analysis needs a local acquisition.
    EXPECT_EQ(report.body.at("waveform_analysis").at("sample_count"), 3);
    EXPECT_EQ(report.body.at("waveform_analysis").at("source"), "recording");
    EXPECT_EQ(report.body.at("waveform_analysis").at("proof_gate").at("total_count"), 8);
    EXPECT_EQ(report.body.at("qm_io_demo_analysis").at("available"), false);
    EXPECT_EQ(report.body.at("qm_io_demo_analysis").at("reason"),
              "No successful uninterrupted local capture stop: outcome NotStarted; no completed acquisition");
}

TEST_F(AgentDocuments, ReportEmbedsTheStatusAndTheLiveInterfaces) {
    test::PtyBoard board;
    StartupInputs in;
    in.per_user_folder = dir.path();
    // Passed in explicitly so that the test board's pseudo-terminal appears in the port list.
    in.extra_serial_ports = {board.port_path()};
    // Replaces the fixture's application, because the extra port has to be given at creation.
    // References into application state, such as `ports`, are taken only after this.
    app = MainApp::create(in);
    const std::vector<std::string>& ports = app.terminal().state().ports;
    // Also proves the list is not empty, so the null selected_port further down comes from the
    // index being out of range.
    ASSERT_NE(std::find(ports.begin(), ports.end(), board.port_path()), ports.end());
    app.terminal().form().selected_index = ports.size() + 3;  // past the list
    push_activity_log_str(app.services().activity().activity_log, activity::LogLevel::Warning, "cable slow");
    const agent::http::AgentReply reply = run(agent::command::Report{});
    ASSERT_EQ(reply.status, 200);
    const nlohmann::json& doc = reply.body;
    EXPECT_EQ(doc.at("schema"), "quellmar.agent.report.v1");
    // The embedded status is compared with one built after the reply. The status includes log
    // totals, so this holds only if running the report adds no log entry. The warning is pushed
    // before the command for the same reason.
    EXPECT_EQ(doc.at("status"), app.agent().status_json());
    EXPECT_EQ(doc.at("interfaces").at("terminal").at("selected_port"), nullptr);
    EXPECT_EQ(doc.at("interfaces").at("terminal").at("ports"), nlohmann::json(ports));
    EXPECT_EQ(doc.at("interfaces").at("jtag").at("detected").size(), qv::test::adapters_state(app).adapters.size());
    EXPECT_EQ(doc.at("interfaces").at("agent_bridge").at("running"), false);
    EXPECT_EQ(doc.at("interfaces").at("agent_bridge").at("endpoint"), nullptr);
    EXPECT_EQ(doc.at("recent_warnings_and_errors").at(0).at("message"), "cable slow");
    // The replaced application has no samples loaded, so the analysis gives its reason instead of
    // statistics.
    EXPECT_EQ(doc.at("waveform_analysis").at("reason"),
              "capture_at_least_two_waveform_samples_before_requesting_analysis");
    // 1.6e12 ms falls in September 2020. A value in seconds, about 1.7e9, or one counted from boot
    // would fall below it.
    EXPECT_GT(doc.at("generated_at_unix_ms").get<std::uint64_t>(), 1'600'000'000'000u);
}

TEST_F(AgentDocuments, AiDebugReplyToAMissingTargetChangesNothing) {
    // Held by reference: the checks after each command must see the live conversation, not a copy.
    auto& conversation = app.agent().conversation();
    agent::ai_debug::push_ai_debug_message(conversation, agent::ai_debug::AiDebugRole::User, "why?", std::nullopt);
    // The user message has id 1, so this reply succeeds and becomes message 2, the target that the
    // loop then tries first.
    const auto answered = run(agent::command::AiDebugReply{1, "Because."});
    ASSERT_EQ(answered.status, 200);
    // Copied after the accepted reply, so the comparison at the end covers only the refused ones.
    const std::string transcript = conversation.transcript;
    const std::string status = conversation.status;

    for (std::uint64_t target : {std::uint64_t{2}, std::uint64_t{99}}) {  // an agent reply, and an unknown id
        const auto refused = run(agent::command::AiDebugReply{target, "again"});
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.body, nlohmann::json::parse(R"({"error": "ai_debug_reply_target_missing",
            "message": "reply_to does not identify a retained user message", "ok": false})"));
    }
    EXPECT_EQ(conversation.messages.size(), 2u);
    // Ids 1 and 2 are used, so 3 comes next: a refused reply must not use up an id.
    EXPECT_EQ(conversation.next_id, 3u);
    EXPECT_EQ(conversation.transcript, transcript);
    EXPECT_EQ(conversation.status, status);
}

TEST_F(AgentDocuments, AiDebugCommandsSetThePanelStatusAndTranscript) {
    auto& conversation = app.agent().conversation();
    agent::ai_debug::push_ai_debug_message(conversation, agent::ai_debug::AiDebugRole::User, "why?", std::nullopt);

    const auto read = run(agent::command::AiDebugMessages{0, 128});
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.body.at("pending_user_ids"), nlohmann::json({1}));
    // Reading is not silent: fetching the messages changes the status line the operator sees.
    EXPECT_EQ(conversation.status, "The connected AI is reading the AI Debug conversation; type your question below.");

    const auto replied = run(agent::command::AiDebugReply{1, "Because."});
    EXPECT_EQ(replied.body, nlohmann::json::parse(R"({"displayed": true, "message_id": 2, "ok": true, "reply_to": 1})"));
    EXPECT_EQ(conversation.status, "The connected AI replied to message #2 (reply to #1).");
    // The transcript holds the AI's reply alone; the user's "why?" is not part of it.
    EXPECT_EQ(conversation.transcript, "Connected AI:\nBecause.");

    // Without a target the reply is still accepted: reply_to is null and the status line drops its
    // "(reply to ...)" part.
    const auto plain = run(agent::command::AiDebugReply{std::nullopt, "Also this."});
    EXPECT_EQ(plain.body.at("reply_to"), nullptr);
    EXPECT_EQ(conversation.status, "The connected AI replied to message #3.");
    // Message 1 was pending until the targeted reply answered it, and the AI's own messages do not
    // count as pending.
    EXPECT_EQ(run(agent::command::AiDebugMessages{0, 128}).body.at("pending_user_ids"), nlohmann::json::array());
}

}  // namespace
}  // namespace qv::app
