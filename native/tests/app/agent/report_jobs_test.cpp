// The agent report answered off the UI thread: the frame goes on with the commands behind it,
// the document is the one the UI thread writes itself, and a program closing mid-report drops
// the reply without waiting on it.
#include "app/main_app.h"

#include "app/agent/agent_controller.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace qv::app {
namespace {

using namespace std::chrono_literals;
using agent::http::AgentReply;

class ReportJobsTest : public ::testing::Test {
protected:
    test::TempFolder dir;  // before `app`, which is made in it
    MainApp app = [this] {
        StartupInputs in;
        in.per_user_folder = dir.path();
        return MainApp::create(in);
    }();
    std::pair<agent::CommandSender, agent::CommandReceiver> channel =
        platform::make_bounded_channel<agent::AgentCommandEnvelope>(agent::COMMAND_CHANNEL_CAPACITY);
    std::vector<platform::OneshotReceiver<AgentReply>> replies;

    // A retained recording of `count` samples over every pin of the selected device, its lanes
    // toggling so the proof checks have work to do.
    void load_samples(std::size_t count) {
        const std::size_t pins = app.model().devices().at(app.model().selected_index()).pins.size();
        std::vector<model::HistorySample> samples(count);
        for (std::size_t i = 0; i < count; ++i) {
            samples[i].levels.assign(pins, static_cast<std::uint8_t>(i & 1));
            samples[i].index = i;
            samples[i].time_us = 1000 * i;
        }
        std::vector<std::size_t> watched(pins);
        for (std::size_t p = 0; p < pins; ++p) watched[p] = p;
        app.capture().waveform().load_recording(std::move(samples), watched, {}, {});
        app.capture().waveform().set_source("hardware-capture");
    }
    void queue(agent::AgentCommand command) {
        auto [reply_sender, reply_receiver] = platform::make_oneshot<AgentReply>();
        replies.push_back(std::move(reply_receiver));
        ASSERT_EQ(channel.first.try_send(agent::AgentCommandEnvelope{std::move(reply_sender), std::move(command),
                                                                     platform::monotonic_now() + 10s, nullptr}),
                  platform::TrySend::Sent);
    }
    void frame() {
        const auto executor = app.agent().frame_executor();
        agent::answer_queued_commands(channel.second, *executor);
    }
    // Frames until reply `i` is in; the reports behind the first start as it ends.
    AgentReply await(std::size_t i) {
        for (;;) {
            if (auto reply = replies.at(i).recv_timeout(5ms); reply.has_value()) return std::move(*reply.value);
            app.agent().poll_reports();
            app.agent().forward_deferred_answers();
        }
    }
    // The document less its clock readings.
    static nlohmann::json timeless(nlohmann::json doc) {
        doc.erase("generated_at_unix_ms");
        return doc;
    }
};

TEST_F(ReportJobsTest, StatusBehindAReportIsAnsweredInTheSameFrame) {
    load_samples(20'000);
    const nlohmann::json expected = app.agent().report_json();
    ASSERT_EQ(expected.at("waveform_analysis").at("sample_count"), 20'000);
    queue(agent::command::Report{});
    queue(agent::command::Status{});
    frame();
    // Answered before the frame ended, whether or not the report is done.
    auto status = replies[1].try_recv();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status.value->status, 200);

    const AgentReply report = await(0);
    EXPECT_EQ(report.status, 200);
    EXPECT_EQ(timeless(report.body).dump(), timeless(expected).dump());
    EXPECT_GE(report.body.at("generated_at_unix_ms"), expected.at("generated_at_unix_ms"));
    EXPECT_FALSE(app.capture().waveform().history().memory_pinned());
}

TEST_F(ReportJobsTest, ReportsArrivingTogetherAreEachAnsweredInTurn) {
    load_samples(2'000);
    const nlohmann::json expected = timeless(app.agent().report_json());
    for (int i = 0; i < 3; ++i) queue(agent::command::Report{});
    frame();
    for (std::size_t i = 0; i < 3; ++i) {
        const AgentReply report = await(i);
        EXPECT_EQ(report.status, 200);
        EXPECT_EQ(timeless(report.body), expected) << i;
    }
    // The last worker ends by itself after its reply; nothing is left waiting.
    while (!app.agent().reports_idle()) {
        std::this_thread::sleep_for(1ms);
        app.agent().poll_reports();
    }
}

TEST_F(ReportJobsTest, ClosingMidReportDropsTheReply) {
    load_samples(100'000);
    queue(agent::command::Report{});
    queue(agent::command::Report{});  // waiting behind the first
    frame();
    app.on_exit();
    EXPECT_TRUE(app.agent().reports_idle());
    EXPECT_FALSE(app.capture().waveform().history().memory_pinned());
    // Whatever the first worker got done before the close: a whole document or no reply at all.
    auto first = replies[0].try_recv();
    if (first.has_value())
        EXPECT_EQ(first.value->body.at("waveform_analysis").at("sample_count"), 100'000);
    else
        EXPECT_TRUE(first.disconnected());
    auto second = replies[1].try_recv();
    EXPECT_TRUE(second.disconnected());
}

}  // namespace
}  // namespace qv::app
