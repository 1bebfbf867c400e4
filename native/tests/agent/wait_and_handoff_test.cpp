// The wait tool's arguments and polling, and the UI hand-off's busy, time-out, withdrawal and
// stale board-control rules, and the view republished before a deferred answer goes out.
#include "agent/command_handoff.h"
#include "agent/mcp/wait_tool.h"
#include "bridge_fixture.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

namespace qv::agent {
namespace {

using namespace std::chrono_literals;

// Exercises the agent's wait helper with canned status callbacks, and both ends of the command
// channel. On the sending side, dispatch_to_ui queues an envelope and blocks until a reply or a
// time-out; on the UI side, answer_queued_commands takes up to 16 envelopes a call and hands them
// to an executor. The executors defined here record what ran, or keep a reply sender to answer
// later. FramePump is fixture and executor in one and supplies its own clock, so staleness is
// tested without sleeping. The last test sends real HTTP requests through a running bridge while a
// second thread plays the UI.
http::AgentReply status_with(nlohmann::json fields) { return {200, std::move(fields)}; }

TEST(WaitTool, RefusesBadArguments) {
    int polls = 0;
    const mcp::StatusPoll poll = [&] { ++polls; return status_with({}); };
    // The two numbers lie outside the accepted range, while 100 is accepted further down. 5000.0
    // is refused although its value is whole, because it parses as a float and an integer is
    // wanted. The others cover an unknown key, a missing condition, wrong letter case and a body
    // that is not an object.
    for (const char* bad : {R"({"until":"capture_stopped","timeout_ms":99})", R"({"until":"capture_stopped","timeout_ms":9001})",
                            R"({"until":"capture_stopped","timeout_ms":"5000"})", R"({"until":"capture_stopped","timeout_ms":5000.0})",
                            R"({"until":"capture_stopped","extra":1})", "{}", R"({"until":"CAPTURE_STOPPED"})", "[]"}) {
        const auto reply = mcp::wait_for_operation(poll, nlohmann::ordered_json::parse(bad));
        EXPECT_EQ(reply.status, 400) << bad;
        EXPECT_EQ(reply.body["error"], "wait_request_invalid") << bad;
    }
    // Arguments are checked before the first poll, so a bad request costs the UI thread nothing.
    EXPECT_EQ(polls, 0);
}

TEST(WaitTool, ReachedAtOnceOrAfterTheTimeout) {
    int polls = 0;
    // The condition already holds in the first status, so one poll is enough and the default
    // time-out plays no part.
    auto reply = mcp::wait_for_operation(
        [&] { ++polls; return status_with({{"operations", {{"capture_running", false}}}, {"status", "idle"}, {"waveform_save", 1}}); },
        nlohmann::ordered_json::parse(R"({"until":"capture_stopped"})"));
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(reply.body["reached"], true);
    // The state has a fixed set of seven keys, whatever the poll returned. Here the poll gave
    // three fields: waveform_load was absent and reads null, and waveform_save is not one of the
    // seven and is left out.
    EXPECT_EQ(reply.body["state"].size(), 7u);
    EXPECT_EQ(reply.body["state"]["status"], "idle");
    EXPECT_TRUE(reply.body["state"]["waveform_load"].is_null());
    EXPECT_FALSE(reply.body["state"].contains("waveform_save"));

    // "capturing" does not count as done and the status does not change, so this wait runs out its
    // 100 ms. Running out is an ordinary answer with reached set to false, not an error.
    reply = mcp::wait_for_operation([] { return status_with({{"waveform_report", {{"state", "capturing"}}}}); },
                                    nlohmann::ordered_json::parse(R"({"until":"waveform_report_done","timeout_ms":100})"),
                                    {std::chrono::milliseconds(20)});
    EXPECT_EQ(reply.body["reached"], false);
    // Only a lower bound is checked; a loaded machine may take longer than the time-out.
    EXPECT_GE(reply.body["waited_ms"].get<std::uint64_t>(), 100u);

    // A failed poll ends the wait with that reply.
    reply = mcp::wait_for_operation([] { return agent_bridge_busy_reply(); }, nlohmann::ordered_json::parse(R"({"until":"terminal_idle"})"));
    EXPECT_EQ(reply.status, 503);
}

TEST(WaitTool, Conditions) {
    using mcp::WaitUntil;
    // A null entry means there is nothing to wait for, so the condition holds at once.
    EXPECT_TRUE(mcp::wait_condition_reached(WaitUntil::WaveformLoadDone, {{"waveform_load", nullptr}}));
    EXPECT_FALSE(mcp::wait_condition_reached(WaitUntil::WaveformLoadDone, {{"waveform_load", {{"running", true}}}}));
    EXPECT_TRUE(mcp::wait_condition_reached(WaitUntil::WaveformReportDone, {{"waveform_report", nullptr}}));
    // A failed report is finished too. Waiting for success alone would keep the caller until the
    // time-out.
    EXPECT_TRUE(mcp::wait_condition_reached(WaitUntil::WaveformReportDone, {{"waveform_report", {{"state", "failed"}}}}));
    EXPECT_FALSE(mcp::wait_condition_reached(WaitUntil::WaveformReportDone, {{"waveform_report", {{"state", "pending"}}}}));
    // Only a real boolean false ends this wait. The string "no", or a status without the
    // operations object, must not be read as "scan finished".
    EXPECT_FALSE(mcp::wait_condition_reached(WaitUntil::ChainScanDone, {{"operations", {{"chain_scan_running", "no"}}}}));
    EXPECT_FALSE(mcp::wait_condition_reached(WaitUntil::ChainScanDone, nlohmann::json::object()));
}

// Counts the commands that reach execution. A count of 0 after a drain shows that an envelope was
// taken without being carried out.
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
        // The receiving ends are kept so that the replies can be read after the drain.
        replies.push_back(std::move(reply_receiver));
        // This deadline has passed by the time the queue is drained, yet the replies below are all
        // 200: a status request is not refused for its age.
        ASSERT_EQ(sender.try_send(AgentCommandEnvelope{std::move(reply_sender), command::Status{}, platform::monotonic_now(), nullptr}),
                  platform::TrySend::Sent);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto busy = dispatch_to_ui(sender, command::Status{}, {});
    // Nobody drains the channel here, so a sender that waited for room would hang. The refusal has
    // to come straight back.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body["message"], "Quellmar is busy processing agent commands.");
    Recorder recorder;
    // One call answers at most 16 commands, which bounds the work in a UI frame. Two calls empty
    // the full channel of 32.
    EXPECT_EQ(answer_queued_commands(receiver, recorder), 16u);
    EXPECT_EQ(answer_queued_commands(receiver, recorder), 16u);
    for (auto& reply : replies) EXPECT_EQ(reply.try_recv().value->status, 200);
}

TEST(Handoff, WithdrawnEnvelopeIsNeverCarriedOut) {
    auto [sender, receiver] = platform::make_bounded_channel<AgentCommandEnvelope>(COMMAND_CHANNEL_CAPACITY);
    // No one takes from the channel during this call, so it gives up after its short time-outs and
    // withdraws the request. The envelope itself stays queued.
    const auto reply = dispatch_to_ui(sender, command::StartCapture{}, HandoffContext{{20ms, 20ms}, {}});
    EXPECT_EQ(reply.status, 504);
    Recorder recorder;
    // The withdrawn envelope is still removed and counted, but the executor does not see it.
    // Otherwise a capture would start after its requester had been told 504.
    EXPECT_EQ(answer_queued_commands(receiver, recorder), 1u);
    EXPECT_EQ(recorder.executed, 0);
}

TEST(Handoff, NoReceiverIsBusyAndAStaleBoardCommandIsNotStarted) {
    {
        auto [sender, receiver] = platform::make_bounded_channel<AgentCommandEnvelope>(1);
        { auto gone = std::move(receiver); }
        // With the receiver destroyed at the end of the inner block, the send fails and gives the
        // same 503 as a full channel, not a wait for a reply that cannot come.
        EXPECT_EQ(dispatch_to_ui(sender, command::Status{}, {}).status, 503);
    }
    auto channel = platform::make_bounded_channel<AgentCommandEnvelope>(COMMAND_CHANNEL_CAPACITY);
    // Plain references can be captured by name in the lambda below; structured bindings could not
    // be before C++20.
    auto& sender = channel.first;
    auto& receiver = channel.second;
    // dispatch_to_ui blocks until it is answered, so it needs its own thread while this one plays
    // the UI.
    auto waiting = std::async(std::launch::async, [&sender] {
        return dispatch_to_ui(sender, command::De1Control{}, HandoffContext{{2s, 1s}, {}});
    });
    while (true) {
        // The other thread may not have queued its envelope yet, so the drain is repeated until it
        // reports one command.
        Recorder recorder;
        // Taken as if 1.5 s after queueing: less than 9 whole seconds left.
        if (answer_queued_commands(receiver, recorder, [] { return platform::monotonic_now() + 1500ms; }) == 1) {
            EXPECT_EQ(recorder.executed, 0);
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    const auto reply = waiting.get();
    EXPECT_EQ(reply.status, 504);
    // A withdrawn request gets 504 as well. The error name is what tells the caller that no board
    // command was started.
    EXPECT_EQ(reply.body["error"], "de1_stale_request_not_dispatched");
}

// Answers Report later, from the test, and everything else at once.
class ReportLater final : public AgentCommandExecutor {
public:
    // Senders whose replies are still owed. Entries stay here after use, so the size counts the
    // reports taken so far.
    std::vector<ReplySender> held;
    std::vector<std::string> executed;
    http::AgentReply execute(AgentCommand command, platform::MonotonicInstant) override {
        executed.emplace_back(command_name(command));
        return {200, {{"ok", true}}};
    }
    // Returning true means the reply has been taken over and execute is not called for this
    // command. On false the sender must be left untouched, since the caller still needs it for the
    // immediate answer; hence the type check comes before the move.
    bool answer_later(const AgentCommand& command, ReplySender& reply, platform::MonotonicInstant) override {
        if (!std::holds_alternative<command::Report>(command)) return false;
        held.push_back(std::move(reply));
        return true;
    }
};

TEST(Handoff, AReplyGivenLaterHoldsNoCommandBehindIt) {
    auto [sender, receiver] = platform::make_bounded_channel<AgentCommandEnvelope>(COMMAND_CHANNEL_CAPACITY);
    auto report = std::async(std::launch::async, [&to_ui = sender] { return dispatch_to_ui(to_ui, command::Report{}, {}); });
    ReportLater executor;
    while (executor.held.empty()) {
        answer_queued_commands(receiver, executor);
        std::this_thread::sleep_for(1ms);
    }
    // The status sent after the report is answered while the report is still in hand.
    auto status = std::async(std::launch::async, [&to_ui = sender] { return dispatch_to_ui(to_ui, command::Status{}, {}); });
    while (status.wait_for(1ms) != std::future_status::ready) answer_queued_commands(receiver, executor);
    EXPECT_EQ(status.get().status, 200);
    // Report is missing from the list because it went through answer_later and not through
    // execute.
    EXPECT_EQ(executor.executed, (std::vector<std::string>{"Status"}));
    EXPECT_EQ(report.wait_for(0ms), std::future_status::timeout);

    // The reply comes from another thread; its waiter takes it as any other.
    std::thread([&executor] { executor.held.front().send({200, {{"report", true}}}); }).join();
    const http::AgentReply answered = report.get();
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(answered.body["report"], true);

    // Dropped unsent (the program closing mid-report): the waiter is told it did not finish.
    auto dropped = std::async(std::launch::async, [&to_ui = sender] { return dispatch_to_ui(to_ui, command::Report{}, {}); });
    // The first sender is still in the vector although it was used, so the second report brings
    // the size to 2.
    while (executor.held.size() < 2) {
        answer_queued_commands(receiver, executor);
        std::this_thread::sleep_for(1ms);
    }
    // Destroying the unsent sender wakes the waiter, which gets an error in place of a reply and
    // does not hang.
    executor.held.clear();
    EXPECT_EQ(dropped.get().body["error"], "agent_command_timeout");
}

// A frame's commands under a clock the test moves; the executor notes what ran, in order.
class FramePump : public ::testing::Test, public AgentCommandExecutor {
protected:
    // Starts well above the clock's zero so that tests can queue commands in the past, such as now
    // - 9s.
    platform::MonotonicInstant now = platform::MonotonicInstant{} + 1000s;
    std::vector<std::string> ran;
    // Optional hook, called before the command is noted in ran. Tests use it to move the clock or
    // queue more work in mid-frame.
    std::function<void(const AgentCommand&)> while_running;
    std::vector<platform::OneshotReceiver<http::AgentReply>> replies;
    std::pair<CommandSender, CommandReceiver> channel = platform::make_bounded_channel<AgentCommandEnvelope>(COMMAND_CHANNEL_CAPACITY);
    // Bound to the pair above. Members are initialised in declaration order, so channel has to
    // stay first.
    CommandSender& sender = channel.first;
    CommandReceiver& receiver = channel.second;

    http::AgentReply execute(AgentCommand command, platform::MonotonicInstant) override {
        if (while_running) while_running(command);
        // Adapter selections are noted by index, such as "#7"; under one shared name a changed
        // order would not show.
        ran.push_back(std::holds_alternative<command::SelectAdapter>(command)
                          ? "#" + std::to_string(std::get<command::SelectAdapter>(command).index)
                          : std::string(command_name(command)));
        return {200, {{"ok", true}}};
    }
    // Queued at `queued_at`: the deadline lies 10 s later.
    void queue(AgentCommand command, platform::MonotonicInstant queued_at) {
        auto [reply_sender, reply_receiver] = platform::make_oneshot<http::AgentReply>();
        replies.push_back(std::move(reply_receiver));
        ASSERT_EQ(sender.try_send(AgentCommandEnvelope{std::move(reply_sender), std::move(command), queued_at + ENVELOPE_DEADLINE, nullptr}),
                  platform::TrySend::Sent);
    }
    std::size_t frame() {
        // The clock is passed as a function, not a value, so time that moves during the frame is
        // seen by the commands still to come.
        return answer_queued_commands(receiver, *this, [this] { return now; });
    }
    // Takes the reply out, so call it once per index and only after a frame has answered that
    // command.
    http::AgentReply reply(std::size_t i) { return std::move(*replies.at(i).try_recv().value); }
};

TEST_F(FramePump, TwentyQueuedRunAsSixteenThenFourInArrivalOrder) {
    for (std::uint64_t i = 0; i < 20; ++i) queue(command::SelectAdapter{i}, now);
    EXPECT_EQ(frame(), 16u);
    ASSERT_EQ(ran.size(), 16u);
    EXPECT_EQ(ran.front(), "#0");
    EXPECT_EQ(ran.back(), "#15");
    EXPECT_EQ(frame(), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{"#0", "#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9", "#10",
                                             "#11", "#12", "#13", "#14", "#15", "#16", "#17", "#18", "#19"}));
    EXPECT_EQ(frame(), 0u);
}

TEST_F(FramePump, BoardControlNeedsNineSecondsLeft) {
    const auto queued = now;
    struct Case {
        std::chrono::milliseconds taken_after;
        bool runs;
    };
    // With a deadline 10 s after queueing, 1000 ms leaves exactly 9 s and still runs, while 1001
    // ms leaves 8.999 s and is refused. At 11 s the deadline itself has passed, and the requester
    // still gets the stale answer.
    const std::vector<Case> cases = {{0ms, true}, {500ms, true}, {1000ms, true}, {1001ms, false},
                                     {1500ms, false}, {10s, false}, {11s, false}};
    for (const auto& c : cases) {
        // Both lists are emptied for each case so that the counts and reply(0) refer to this case
        // alone.
        ran.clear();
        replies.clear();
        queue(command::De1Control{}, queued);
        now = queued + c.taken_after;
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(ran.size(), c.runs ? 1u : 0u) << c.taken_after.count();
        const auto answer = reply(0);
        if (c.runs) {
            EXPECT_EQ(answer.status, 200);
        } else {
            EXPECT_EQ(answer.status, 504);
            EXPECT_EQ(answer.body.dump(), R"({"error":"de1_stale_request_not_dispatched","message":"DE1 request waited too long; no hardware command was started.","ok":false})");
        }
    }
}

TEST_F(FramePump, OnlyBoardControlGoesStale) {
    // These have 7 s and 1 s left. Board control would be refused with either, but other commands
    // have no such minimum.
    queue(command::Status{}, now - 3s);
    queue(command::StartCapture{}, now - 9s);
    EXPECT_EQ(frame(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"Status", "StartCapture"}));
}

TEST_F(FramePump, TimeTakenByEarlierCommandsCountsAgainstTheDeadline) {
    // Taken 0.5 s after queueing, but the command ahead of it holds the frame for a second.
    queue(command::Connect{}, now);
    queue(command::De1Control{}, now);
    // At this point board control has 9.5 s left and would run. Connect then uses up 1 s, leaving
    // 8.5 s, so the check has to be made just before each command and not once per frame.
    now += 500ms;
    while_running = [this](const AgentCommand& command) {
        if (std::holds_alternative<command::Connect>(command)) now += 1s;
    };
    EXPECT_EQ(frame(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"Connect"}));
    EXPECT_EQ(reply(1).status, 504);
}

TEST_F(FramePump, CommandsArrivingDuringTheFrameWaitForTheNext) {
    queue(command::Status{}, now);
    while_running = [this](const AgentCommand&) {
        // The hook runs before the command is noted, so ran is empty only during Status and Report
        // is queued just once.
        if (ran.empty()) queue(command::Report{}, now);
    };
    // Only what was waiting at the start of the frame is taken, so commands that queue others
    // cannot stretch it without end.
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"Status"}));
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"Status", "Report"}));
}

TEST_F(FramePump, AGoneRequesterLosesOnlyItsReply) {
    queue(command::Connect{}, now);
    queue(command::Disconnect{}, now);
    replies.front() = platform::make_oneshot<http::AgentReply>().second;  // the first waiter hangs up
    EXPECT_EQ(frame(), 2u);
    // Connect is carried out although nobody waits for its reply. A closed reply channel is not
    // the same as a withdrawn request.
    EXPECT_EQ(ran, (std::vector<std::string>{"Connect", "Disconnect"}));
    EXPECT_EQ(reply(1).status, 200);
}

class FakeLink final : public AgentLink {
public:
    CommandReceiver& commands() override { return channel.second; }
    // Keeps each byte in order, so tests can see how often and when it was stored.
    void store_tool_flags(std::uint8_t flags) override { stored.push_back(flags); }
    std::vector<std::uint8_t> stored;
    std::pair<CommandSender, CommandReceiver> channel = platform::make_bounded_channel<AgentCommandEnvelope>(COMMAND_CHANNEL_CAPACITY);
    CommandSender& sender = channel.first;
};

TEST_F(FramePump, LinkGetsTheToolByteBeforeAnyCommandRuns) {
    FakeLink link;
    auto [reply_sender, reply_receiver] = platform::make_oneshot<http::AgentReply>();
    ASSERT_EQ(link.sender.try_send(AgentCommandEnvelope{std::move(reply_sender), command::Status{}, now + 10s, nullptr}),
              platform::TrySend::Sent);
    std::vector<std::uint8_t> seen;
    // Copies what the link holds while the command runs. An empty copy would mean the byte was
    // stored too late.
    while_running = [&](const AgentCommand&) { seen = link.stored; };
    EXPECT_EQ(pump_agent_link(&link, 0x25, *this, [this] { return now; }), 1u);
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x25}));
    // Stored again every frame, with or without commands.
    EXPECT_EQ(pump_agent_link(&link, 0x05, *this, [this] { return now; }), 0u);
    EXPECT_EQ(link.stored, (std::vector<std::uint8_t>{0x25, 0x05}));
}

TEST_F(FramePump, NoLinkPublishesAndTakesNothing) {
    queue(command::Status{}, now);
    EXPECT_EQ(pump_agent_link(nullptr, 0x01, *this, [this] { return now; }), 0u);
    EXPECT_TRUE(ran.empty());
    // A null link must leave the queue alone; the command is not taken and lost.
    EXPECT_TRUE(receiver.try_recv().has_value());  // still queued
}

namespace deferred {

// Answers the status from what the UI thread had finished when the view was made.
class FinishedRuns final : public ReadView {
public:
    // The count is fixed when the view is made, so a later run shows only after a new view has
    // been published.
    explicit FinishedRuns(int runs) : runs_(runs) {}
    std::optional<http::AgentReply> answer(const AgentCommand& command) const override {
        // No value means that this view cannot answer the command; the report below therefore goes
        // through the channel to the executor.
        if (!std::holds_alternative<command::Status>(command)) return std::nullopt;
        return http::AgentReply{200, {{"runs", runs_}}};
    }

private:
    int runs_;
};

// A command answered in a later frame, as board control is: its run ends, the UI thread takes
// its outcome into its state and then answers, knowing nothing of the view.
class RunLater final : public AgentCommandExecutor {
public:
    DeferredAnswers deferred;
    // Holds one reply at a time; a second report taken before the first was answered would replace
    // it.
    std::optional<ReplySender> running;
    int finished_runs = 0;
    http::AgentReply execute(AgentCommand, platform::MonotonicInstant) override { return {200, {{"ok", true}}}; }
    bool answer_later(const AgentCommand& command, ReplySender& reply, platform::MonotonicInstant) override {
        if (!std::holds_alternative<command::Report>(command)) return false;
        running.emplace(std::move(reply));
        return true;
    }
    DeferredAnswers* deferred_answers() override { return &deferred; }
};

}  // namespace deferred

TEST(Handoff, AReadRightAfterADeferredAnswerSeesWhatTheCommandDid) {
    qv::test::RunningBridge bridge(test::RunningBridge::fast_options(), false);
    deferred::RunLater executor;
    bridge.handle->publish_reads(std::make_shared<deferred::FinishedRuns>(0));
    // Written by the test thread and read by the UI thread, hence atomic.
    std::atomic<bool> frames{true};
    std::thread ui([&] {
        while (frames) {
            answer_queued_commands(bridge.handle->commands(), executor);
            if (executor.running) {  // the run ends in the frame after its command
                // The count goes up before forward runs, because its callback builds the new view
                // from this value. Published in the other order, the view would lag one run
                // behind.
                ++executor.finished_runs;
                executor.running->send({200, {{"ran", true}}});
                executor.running.reset();
            }
            executor.deferred.forward(
                [&] { bridge.handle->publish_reads(std::make_shared<deferred::FinishedRuns>(executor.finished_runs)); });
            std::this_thread::sleep_for(1ms);
        }
    });
    // Each round expects a higher count: after the second report the status must say 2. A view
    // left over from the round before would say 1 and fail.
    for (int run = 1; run <= 3; ++run) {
        const std::string ran = qv::test::send_and_read(bridge.port(), qv::test::request("GET", "/v1/agent/report"));
        ASSERT_EQ(qv::test::status_line(ran), "HTTP/1.1 200 OK") << ran;
        // Right after the answer, with no frame in between needed: the view shows the run.
        const std::string status = qv::test::send_and_read(bridge.port(), qv::test::request("GET", "/v1/agent/status"));
        EXPECT_EQ(nlohmann::json::parse(qv::test::body_of(status))["runs"], run) << status;
    }
    // The UI loop ends only on this flag, so it must be cleared before the join.
    frames = false;
    ui.join();
}

}  // namespace
}  // namespace qv::agent
