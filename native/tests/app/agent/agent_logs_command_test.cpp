// The activity-log command: the newest entries up to the limit, oldest first, level names and
// member order as agents read them.
#include "app/agent/agent_controller.h"
#include "app/main_app.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

using agent::command::Logs;

// Tests fill or reset the activity log directly, then read it back through the agent controller's
// execute. Each one starts by replacing the log, so lines written while the application was
// created do not shift counts or sequence numbers.
class LogsCommand : public ::testing::Test {
protected:
    MainApp app = MainApp::create(StartupInputs{});

    // Entry texts count from 1 and the fresh log numbers its entries the same way, so "entry 501"
    // has sequence 501.
    void fill(std::size_t count) {
        app.services().activity().activity_log = {};
        for (std::size_t i = 1; i <= count; ++i)
            activity::push_activity_log(app.services().activity().activity_log, activity::LogLevel::Info, "entry " + std::to_string(i));
    }
    agent::http::AgentReply logs(std::uint64_t limit) {
        return app.agent().execute(Logs{limit}, platform::monotonic_now() + std::chrono::seconds(10));
    }
};

TEST_F(LogsCommand, NewestEntriesOldestFirst) {
    fill(50);
    struct Case {
        std::uint64_t limit;
        std::size_t returned;
        std::string first, last;
    };
    // With 50 entries, a limit of 10 skips the first 40 and returns 41 to 50. A limit above the
    // total returns everything.
    const std::vector<Case> cases = {
        {200, 50, "entry 1", "entry 50"},
        {50, 50, "entry 1", "entry 50"},
        {10, 10, "entry 41", "entry 50"},
        {1, 1, "entry 50", "entry 50"},
        {0, 1, "entry 50", "entry 50"},  // below the range counts as 1
    };
    for (const auto& c : cases) {
        const auto reply = logs(c.limit);
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body["ok"], true);
        EXPECT_EQ(reply.body["returned"], c.returned) << c.limit;
        // The total counts the whole log, whatever the limit.
        EXPECT_EQ(reply.body["total"], 50u);
        ASSERT_EQ(reply.body["logs"].size(), c.returned);
        EXPECT_EQ(reply.body["logs"].front()["message"], c.first) << c.limit;
        EXPECT_EQ(reply.body["logs"].back()["message"], c.last) << c.limit;
    }
}

// A limit of 5000 is cut to 1000, so of 1500 entries the first returned is 1500 - 1000 + 1 = 501.
TEST_F(LogsCommand, AtMostAThousand) {
    fill(1500);
    const auto reply = logs(5000);
    EXPECT_EQ(reply.body["returned"], 1000u);
    EXPECT_EQ(reply.body["total"], 1500u);
    EXPECT_EQ(reply.body["logs"].front()["message"], "entry 501");
    EXPECT_EQ(reply.body["logs"].front()["sequence"], 501u);
}

TEST_F(LogsCommand, LevelNamesAndMemberOrder) {
    app.services().activity().activity_log = {};
    // Read after the reset, because timestamps are shown relative to the start of the log in use.
    const auto start = app.services().activity().activity_log.started_at;
    using activity::LogLevel;
    // The order matters: the position gives both the index in the reply and the sequence, so
    // "data" is at index 4 with sequence 5.
    const std::vector<std::pair<LogLevel, std::string>> levels = {
        {LogLevel::Info, "info"}, {LogLevel::Success, "success"}, {LogLevel::Warning, "warning"},
        {LogLevel::Error, "error"}, {LogLevel::Data, "data"}};
    // 3723004 ms is 3600000 + 120000 + 3000 + 4, shown as 01:02:03.004.
    for (const auto& [level, name] : levels)
        activity::push_activity_log_at(app.services().activity().activity_log, level, name + " line", start + std::chrono::milliseconds(3723004));
    const auto reply = logs(200);
    for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(reply.body["logs"][i]["level"], levels[i].second);
    // Compares the dumped text because comparing json values would not reveal the member order.
    EXPECT_EQ(reply.body["logs"][4].dump(), R"({"level":"data","message":"data line","sequence":5,"timestamp":"01:02:03.004"})");
    EXPECT_EQ(reply.body.dump().substr(0, 9), R"({"logs":[)");
    EXPECT_NE(reply.body.dump().find(R"(],"ok":true,"returned":5,"total":5})"), std::string::npos);
}

// An empty log must still give an empty array, not null or a missing member.
TEST_F(LogsCommand, EmptyLog) {
    app.services().activity().activity_log = {};
    EXPECT_EQ(logs(200).body.dump(), R"({"logs":[],"ok":true,"returned":0,"total":0})");
}

}  // namespace
}  // namespace qv::app
