// The wait tool's arguments and polling, and the UI hand-off's busy, time-out, withdrawal and
// stale board-control rules.
#include "agent/command_handoff.h"
#include "agent/mcp/wait_tool.h"

#include <gtest/gtest.h>

#include <future>

namespace qv::agent {
namespace {

using namespace std::chrono_literals;

http::AgentReply status_with(nlohmann::json fields) { return {200, std::move(fields)}; }

TEST(WaitTool, RefusesBadArguments) {
    int polls = 0;
    const mcp::StatusPoll poll = [&] { ++polls; return status_with({}); };
    for (const char* bad : {R"({"until":"capture_stopped","timeout_ms":99})", R"({"until":"capture_stopped","timeout_ms":9001})",
                            R"({"until":"capture_stopped","timeout_ms":"5000"})", R"({"until":"capture_stopped","timeout_ms":5000.0})",
                            R"({"until":"capture_stopped","extra":1})", "{}", R"({"until":"CAPTURE_STOPPED"})", "[]"}) {
        const auto reply = mcp::wait_for_operation(poll, nlohmann::ordered_json::parse(bad));
        EXPECT_EQ(reply.status, 400) << bad;
        EXPECT_EQ(reply.body["error"], "wait_request_invalid") << bad;
    }
    EXPECT_EQ(polls, 0);
}

TEST(WaitTool, ReachedAtOnceOrAfterTheTimeout) {
    int polls = 0;
    auto reply = mcp::wait_for_operation(
        [&] { ++polls; return status_with({{"operations", {{"capture_running", false}}}, {"status", "idle"}, {"waveform_save", 1}}); },
        nlohmann::ordered_json::parse(R"({"until":"capture_stopped"})"));
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(reply.body["reached"], true);
    EXPECT_EQ(reply.body["state"].size(), 7u);
    EXPECT_EQ(reply.body["state"]["status"], "idle");
    EXPECT_TRUE(reply.body["state"]["waveform_load"].is_null());
    EXPECT_FALSE(reply.body["state"].contains("waveform_save"));

    reply = mcp::wait_for_operation([] { return status_with({{"waveform_report", {{"state", "capturing"}}}}); },
                                    nlohmann::ordered_json::parse(R"({"until":"waveform_report_done","timeout_ms":100})"),
                                    {std::chrono::milliseconds(20)});
    EXPECT_EQ(reply.body["reached"], false);
    EXPECT_GE(reply.body["waited_ms"].get<std::uint64_t>(), 100u);

    // A failed poll ends the wait with that reply.
    reply = mcp::wait_for_operation([] { return agent_bridge_busy_reply(); }, nlohmann::ordered_json::parse(R"({"until":"terminal_idle"})"));
    EXPECT_EQ(reply.status, 503);
}

TEST(WaitTool, Conditions) {
    using mcp::WaitUntil;
    EXPECT_TRUE(mcp::wait_condition_reached(WaitUntil::WaveformLoadDone, {{"waveform_load", nullptr}}));
    EXPECT_FALSE(mcp::wait_condition_reached(WaitUntil::WaveformLoadDone, {{"waveform_load", {{"running", true}}}}));
    EXPECT_TRUE(mcp::wait_condition_reached(WaitUntil::WaveformReportDone, {{"waveform_report", nullptr}}));
    EXPECT_TRUE(mcp::wait_condition_reached(WaitUntil::WaveformReportDone, {{"waveform_report", {{"state", "failed"}}}}));
    EXPECT_FALSE(mcp::wait_condition_reached(WaitUntil::WaveformReportDone, {{"waveform_report", {{"state", "pending"}}}}));
    EXPECT_FALSE(mcp::wait_condition_reached(WaitUntil::ChainScanDone, {{"operations", {{"chain_scan_running", "no"}}}}));
    EXPECT_FALSE(mcp::wait_condition_reached(WaitUntil::ChainScanDone, nlohmann::json::object()));
}

class Recorder final : public AgentCommandExecutor {
public:
    int executed = 0;
    http::AgentReply execute(AgentCommand, platform::MonotonicInstant) override {
        ++executed;
        return {200, {{"ok", true}}};
    }
};

TEST(Handoff, FullChannelIsBusyAtOnce) {
    auto [sender, receiver] = platform::make_bounded_channel<AgentCommandEnvelope>(COMMAND_CHANNEL_CAPACITY);
    std::vector<platform::OneshotReceiver<http::AgentReply>> replies;
    for (std::size_t i = 0; i < COMMAND_CHANNEL_CAPACITY; ++i) {
        auto [reply_sender, reply_receiver] = platform::make_oneshot<http::AgentReply>();
        replies.push_back(std::move(reply_receiver));
        ASSERT_EQ(sender.try_send(AgentCommandEnvelope{std::move(reply_sender), command::Status{}, platform::monotonic_now(), nullptr}),
                  platform::TrySend::Sent);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto busy = dispatch_to_ui(sender, command::Status{}, {});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body["message"], "Quellmar is busy processing agent commands.");
    Recorder recorder;
    EXPECT_EQ(answer_queued_commands(receiver, recorder, platform::monotonic_now()), 16u);
    EXPECT_EQ(answer_queued_commands(receiver, recorder, platform::monotonic_now()), 16u);
    for (auto& reply : replies) EXPECT_EQ(reply.try_recv().value->status, 200);
}

TEST(Handoff, WithdrawnEnvelopeIsNeverCarriedOut) {
    auto [sender, receiver] = platform::make_bounded_channel<AgentCommandEnvelope>(COMMAND_CHANNEL_CAPACITY);
    const auto reply = dispatch_to_ui(sender, command::StartCapture{}, HandoffContext{{20ms, 20ms}, {}});
    EXPECT_EQ(reply.status, 504);
    Recorder recorder;
    EXPECT_EQ(answer_queued_commands(receiver, recorder, platform::monotonic_now()), 1u);
    EXPECT_EQ(recorder.executed, 0);
}

TEST(Handoff, NoReceiverIsBusyAndAStaleBoardCommandIsNotStarted) {
    {
        auto [sender, receiver] = platform::make_bounded_channel<AgentCommandEnvelope>(1);
        { auto gone = std::move(receiver); }
        EXPECT_EQ(dispatch_to_ui(sender, command::Status{}, {}).status, 503);
    }
    auto channel = platform::make_bounded_channel<AgentCommandEnvelope>(COMMAND_CHANNEL_CAPACITY);
    auto& sender = channel.first;
    auto& receiver = channel.second;
    auto waiting = std::async(std::launch::async, [&sender] {
        return dispatch_to_ui(sender, command::De1Control{}, HandoffContext{{2s, 1s}, {}});
    });
    while (true) {
        Recorder recorder;
        // Taken as if 1.5 s after queueing: less than 9 whole seconds left.
        if (answer_queued_commands(receiver, recorder, platform::monotonic_now() + 1500ms) == 1) {
            EXPECT_EQ(recorder.executed, 0);
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    const auto reply = waiting.get();
    EXPECT_EQ(reply.status, 504);
    EXPECT_EQ(reply.body["error"], "de1_stale_request_not_dispatched");
}

TEST(Handoff, AtMostSixteenPerFrame) {
    auto [sender, receiver] = platform::make_bounded_channel<AgentCommandEnvelope>(COMMAND_CHANNEL_CAPACITY);
    for (int i = 0; i < 20; ++i) {
        auto [reply_sender, reply_receiver] = platform::make_oneshot<http::AgentReply>();
        ASSERT_EQ(sender.try_send(AgentCommandEnvelope{std::move(reply_sender), command::Status{}, platform::monotonic_now(), nullptr}),
                  platform::TrySend::Sent);
    }
    Recorder recorder;
    EXPECT_EQ(answer_queued_commands(receiver, recorder, platform::monotonic_now()), 16u);
    EXPECT_EQ(answer_queued_commands(receiver, recorder, platform::monotonic_now()), 4u);
    EXPECT_EQ(recorder.executed, 20);
}

}  // namespace
}  // namespace qv::agent
