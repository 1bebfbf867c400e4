/*
 * Checks the texts and actions around recorded scans: history rows, jumping to a scan, translated
 * prompts and the wall-clock time at a cursor. Segment times are in microseconds on the
 * recording's own axis, while the optional third value is a Unix time in milliseconds for the
 * segment's start. Tests that format dates use the UTC fixture, because the expected texts would
 * otherwise depend on the machine's time zone.
 */
#include "waveform/scan_history.h"

#include "capture/waveform_history.h"
#include "i18n/translate.h"
#include "waveform/text_format.h"
#include "capture/waveform_view_state.h"

#include "support/utc_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace qv::waveform {
namespace {

// Local time is UTC inside a test of this fixture.
using test::UtcClock;

using ScanHistory = UtcClock;
using CursorWallClockTest = UtcClock;

TEST_F(ScanHistory, RowTexts) {
    // The duration is end minus start, 45,000 µs in the first case, but an end before the start
    // gives 0 rather than a wrapped unsigned value. A missing wall-clock time and one that cannot
    // be shown as a date have different texts.
    struct Case {
        std::size_t number;
        model::CaptureSegment segment;
        const char* text;
    } cases[] = {
        {2, {1'250'000, 1'295'000, 1'709'301'909'123}, "Scan 2  2024-03-01 14:05:09.123  start 1.250 s  duration 45.000 ms"},
        {1, {500, 2'000, std::nullopt}, "Scan 1  date/time unavailable  start 500 µs  duration 1.500 ms"},
        {3, {1'000'000, 3'500'000, std::nullopt}, "Scan 3  date/time unavailable  start 1.000 s  duration 2.500 s"},
        {4, {900, 100, std::nullopt}, "Scan 4  date/time unavailable  start 900 µs  duration 0 µs"},
        {5, {0, 0, 18446744073709551615u}, "Scan 5  unknown system time  start 0 µs  duration 0 µs"},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_history_row_text(c.number, c.segment), c.text);
}

TEST(ScanJump, MovesToTheSegmentAsFarAsTheRecordingAllowsAndStopsFollowing) {
    // The default view spans 100,000 µs, so its latest start in a 1,000,000 µs recording is
    // 900,000. A scan starting at 950,000 is therefore shown inside the window, not at its left
    // edge.
    struct Case {
        std::uint64_t start;
        double view_start;
    } cases[] = {{200'000, 200'000}, {950'000, 900'000}};
    for (const auto& c : cases) {
        capture::WaveformViewState view;
        apply_scan_jump({view, 1'000'000}, {c.start, c.start + 10, std::nullopt});
        EXPECT_EQ(view.view_start_us, c.view_start);
        EXPECT_FALSE(view.follow_tail);
    }
}

TEST(ScanHistoryTexts, HaveTheirChineseTwins) {
    struct Case {
        std::string_view english, chinese;
    } cases[] = {
        {kJumpToScanTooltip, "跳到這段掃描"},
        {kClearPromptTitle, "清除波形"},
        {kClearPromptQuestion, "要清除所有擷取片段、游標與波形歷史嗎？"},
        {kClearPromptNote, "腳位的顯示狀態、名稱、類型與順序會保留。"},
        {kClearPromptCancel, "取消"},
        {kClearPromptConfirm, "全部清除"},
        {kHistoryClearedNotice, "波形歷史已清除"},
    };
    // The English constant is itself the lookup key, so rewording it without updating the
    // translation breaks this match.
    for (const auto& c : cases) EXPECT_EQ(i18n::translate(true, c.english), c.chinese) << c.english;
}

TEST_F(CursorWallClockTest, FirstContainingSegmentDecidesAndTheSumSaturates) {
    const std::vector<model::CaptureSegment> segments = {
        {0, 1'000, 1'709'301'909'000},
        {500, 5'000, 1'000},  // overlaps the first: never searched for times the first holds
        {6'000, 9'000, std::nullopt},
        {10'000, 20'000, 18446744073709551610u},
    };
    // 999 µs adds no whole millisecond. The second segment also holds this time but must not be
    // consulted, as it would give a time near 1970.
    const auto in_first = cursor_wall_clock(segments, 999);
    ASSERT_TRUE(in_first);
    EXPECT_EQ(in_first->unix_ms, 1'709'301'909'000u);
    EXPECT_EQ(in_first->clock, "14:05:09.000");
    EXPECT_EQ(in_first->date, "2024-03-01 14:05:09.000");
    // The cursor is 2,500 − 500 = 2,000 µs into the second segment, which adds 2 ms to 1,000.
    EXPECT_EQ(cursor_wall_clock(segments, 2'500)->unix_ms, 1'002u);
    EXPECT_FALSE(cursor_wall_clock(segments, 7'000)) << "a segment without a wall-clock start adds no line";
    EXPECT_FALSE(cursor_wall_clock(segments, 5'500)) << "no segment holds the time";

    // The segment end is inclusive. Its 10,000 µs offset adds 10 ms to a start only 5 below the
    // 64-bit maximum, so the sum stops there.
    const auto damaged = cursor_wall_clock(segments, 20'000);
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->unix_ms, 18446744073709551615u) << "saturates instead of wrapping to 1970";
    EXPECT_EQ(damaged->clock, "--:--:--.---");
    EXPECT_EQ(damaged->date, "unknown system time");
}

}  // namespace
}  // namespace qv::waveform
