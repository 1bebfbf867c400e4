/*
 * Checks the activity log through its push functions: messages kept verbatim, sequence numbers
 * that run on, trimming of a full log, and elapsed time as text. Tests that need exact times pass
 * the instant in themselves; the others use the real clock and check only what cannot vary.
 */
#include "activity/activity_log.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ActivityLog, FirstEntryAndMessagesAreKeptAsWorded) {
    qv::activity::ActivityLog log;
    // The braces and trailing spaces would be lost or changed if the message were treated as a
    // format string or trimmed.
    qv::activity::push_activity_log(log, qv::activity::LogLevel::Success, "Connected: {x}  ");
    qv::activity::push_activity_log_str(log, qv::activity::LogLevel::Data, "已連線");
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].sequence, 1u);
    EXPECT_EQ(log.entries[0].level, qv::activity::LogLevel::Success);
    // Only hours and minutes are compared, since seconds depend on how fast the test runs.
    EXPECT_TRUE(log.entries[0].time_text.starts_with("00:00:")) << log.entries[0].time_text;
    EXPECT_EQ(log.entries[0].message, "Connected: {x}  ");
    EXPECT_EQ(log.entries[1].message, "已連線");
    EXPECT_EQ(log.sequence, 2u);
}

TEST(ActivityLog, TrimsTheOldestTwoThousandPastTenThousand) {
    qv::activity::ActivityLog log;
    for (int i = 1; i <= 10'000; ++i) qv::activity::push_activity_log(log, qv::activity::LogLevel::Info, std::to_string(i));
    EXPECT_EQ(log.entries.size(), 10'000u);
    // Entry 10,001 passes the limit and the oldest 2,000 go: 10,001 - 2,000 leaves 8,001, starting
    // at sequence 2,001. Sequence numbers are not renumbered, and the next push simply adds one.
    qv::activity::push_activity_log(log, qv::activity::LogLevel::Info, "10001");
    ASSERT_EQ(log.entries.size(), 8'001u);
    EXPECT_EQ(log.entries.front().sequence, 2'001u);
    EXPECT_EQ(log.entries.front().message, "2001");
    EXPECT_EQ(log.entries.back().sequence, 10'001u);
    qv::activity::push_activity_log(log, qv::activity::LogLevel::Info, "10002");
    EXPECT_EQ(log.entries.size(), 8'002u);
    EXPECT_EQ(log.entries.back().sequence, 10'002u);
    EXPECT_EQ(log.sequence, 10'002u);
}

// Fractions below a millisecond are cut, not rounded: 999,999 ns still reads .000. Hours run past
// 24 without a day field, and a negative time reads as zero.
TEST(ActivityLog, TimeTextKeepsCountingHours) {
    struct Case {
        std::chrono::nanoseconds elapsed;
        const char* text;
    } cases[] = {
        {0ns, "00:00:00.000"},
        {999'999ns, "00:00:00.000"},
        {25h + 3min + 7s + 42ms + 999us, "25:03:07.042"},
        {123h + 59min + 59s + 999ms, "123:59:59.999"},
        {-5s, "00:00:00.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::activity::activity_time_text(c.elapsed), c.text);

    qv::activity::ActivityLog log;
    qv::activity::push_activity_log_at(log, qv::activity::LogLevel::Warning, "late", log.started_at + 24h + 1ms);
    qv::activity::push_activity_log_at(log, qv::activity::LogLevel::Warning, "early clock", log.started_at - 1s);
    EXPECT_EQ(log.entries[0].time_text, "24:00:00.001");
    EXPECT_EQ(log.entries[1].time_text, "00:00:00.000");
}

TEST(ActivityLog, LevelNames) {
    const char* names[] = {"info", "success", "warning", "error", "data"};
    // Names are looked up by the enum's numeric value, so reordering LogLevel breaks this test.
    for (std::uint8_t level = 0; level < 5; ++level) EXPECT_EQ(qv::activity::activity_level_name(static_cast<qv::activity::LogLevel>(level)), names[level]);
}
