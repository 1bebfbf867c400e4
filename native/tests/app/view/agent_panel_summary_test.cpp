// The Agent panel's recent-command rows and the main window's Agent activity line: row texts,
// age fields and which entries the line still shows.
#include "app/view/agent_panel_summary.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

using namespace std::chrono_literals;

// A fixed present for the tests, set 100000 s after the clock's zero, so that even the longest age
// used here, 12345 s, still gives an instant after zero. No test reads the real clock.
const platform::MonotonicInstant kSummaryNow = platform::MonotonicInstant{} + 100000s;

agent::AgentActivity summary_activity(std::string phrase, std::chrono::milliseconds age, std::uint64_t count = 1) {
    return {std::move(phrase), kSummaryNow - age, count};
}

TEST(AgentPanelSummary, RowTexts) {
    EXPECT_EQ(agent_activity_text(summary_activity("connecting the JTAG adapter", 0ms, 0)), "connecting the JTAG adapter");
    EXPECT_EQ(agent_activity_text(summary_activity("connecting the JTAG adapter", 0ms, 1)), "connecting the JTAG adapter");
    // The literal is split after the two bytes of the multiplication sign because a hex escape
    // takes in every hex digit that follows, so an unsplit 3 would become part of it. Counts 0 and
    // 1 add no suffix.
    EXPECT_EQ(agent_activity_text(summary_activity("connecting the JTAG adapter", 0ms, 3)), "connecting the JTAG adapter \xC3\x97" "3");
    EXPECT_EQ(agent_activity_text(summary_activity("stopping capture", 0ms, 12)), "stopping capture \xC3\x97" "12");
}

TEST(AgentPanelSummary, AgeFields) {
    // Ages are cut down to whole seconds, so 5999 ms is still 5, and padded on the left to four
    // digits. 12345 s widens the field instead of losing a digit, and a negative age reads as 0.
    const std::vector<std::pair<std::chrono::nanoseconds, std::string>> cases = {
        {0s, "   0s"}, {999ms, "   0s"}, {5s, "   5s"}, {5999ms, "   5s"}, {12s, "  12s"},
        {9999s, "9999s"}, {12345s, "12345s"}, {-3s, "   0s"}};
    for (const auto& [age, text] : cases) EXPECT_EQ(agent_age_field(age), text);
}

TEST(AgentPanelSummary, RowsNewestFirstAndFutureTimesAreAgeZero) {
    EXPECT_TRUE(agent_summary_rows({}, kSummaryNow).empty());
    // The rows come out in the order given, without sorting by age: the 12345 s entry stays ahead
    // of the one stamped 3 s in the future.
    const agent::AgentActivities activities = {summary_activity("stopping capture", 5s), summary_activity("capturing boundary scan", 12345s, 2),
                                               {"refreshing serial ports", kSummaryNow + 3s, 1}};
    EXPECT_EQ(agent_summary_rows(activities, kSummaryNow),
              (std::vector<AgentSummaryRow>{{"   5s", "stopping capture"},
                                            {"12345s", "capturing boundary scan \xC3\x97" "2"},
                                            {"   0s", "refreshing serial ports"}}));
}

TEST(AgentActivityLine, YoungEntriesFadeOverTheLastFiveSecondsAndOlderPositionsFainter) {
    EXPECT_TRUE(agent_activity_line({}, kSummaryNow).empty());
    // Opacity is the age fade times a factor for the position. The fade is (20 s - age) / 5 s, at
    // most 1: 15 s still gives 1, 17.5 s gives 0.5 and 19 s gives 0.2. An entry is dropped at
    // exactly 20 s.
    const agent::AgentActivities activities = {summary_activity("a", 1s), summary_activity("b", 15s, 2), summary_activity("c", 17500ms),
                                               summary_activity("d", 20s), summary_activity("e", 19s)};
    const auto line = agent_activity_line(activities, kSummaryNow);
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line[0], (AgentActivityLineItem{"a", 1.0f}));
    EXPECT_EQ(line[1].text, "b \xC3\x97" "2");
    EXPECT_NEAR(line[1].opacity, 0.78f, 1e-4);
    EXPECT_EQ(line[2].text, "c");
    EXPECT_NEAR(line[2].opacity, 0.5f * 0.60f, 1e-4);
    // "d" has gone but keeps its place: "e" is drawn at the fifth position's factor.
    EXPECT_EQ(line[3].text, "e");
    EXPECT_NEAR(line[3].opacity, 0.2f * 0.30f, 1e-4);
    EXPECT_TRUE(agent_activity_line({summary_activity("old", 20s), summary_activity("older", 25s)}, kSummaryNow).empty());
}

TEST(AgentActivityLine, NewestEntryAppearsOverAQuarterSecond) {
    // With no entry there is nothing to fade in, so the result is 1. Otherwise it is age / 250 ms
    // held between 0 and 1: 125 ms gives 0.5, and a future stamp gives 0.
    EXPECT_EQ(agent_activity_appear({}, kSummaryNow), 1.0f);
    EXPECT_EQ(agent_activity_appear({summary_activity("a", 0ms)}, kSummaryNow), 0.0f);
    EXPECT_NEAR(agent_activity_appear({summary_activity("a", 125ms)}, kSummaryNow), 0.5f, 1e-4);
    EXPECT_EQ(agent_activity_appear({summary_activity("a", 2s)}, kSummaryNow), 1.0f);
    EXPECT_EQ(agent_activity_appear({{"a", kSummaryNow + 1s, 1}}, kSummaryNow), 0.0f);
}

}  // namespace
}  // namespace qv::app::view
