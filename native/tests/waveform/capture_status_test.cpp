/*
 * Checks the status display of a capture against fixed expected texts, colours and counts, and the
 * mapping of typed characters to view key flags. Most cases hand plain values to a function and
 * compare what comes back. Two tests depend on the order of their steps: the log test takes a
 * sequence number between pushes, and the cache test passes one notice through repeated calls
 * while the error held by the cache writer changes.
 */
#include "waveform/capture_status.h"

#include "waveform/typed_keys.h"
#include "support/waveform_history_probe.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::waveform {
namespace {

// The first row pairs a running capture with a recording source, and running wins. Replay and Demo
// are both expected with 0 samples, so neither state depends on data having arrived. A recording
// source is recognised by its first 14 bytes, whatever follows them.
TEST(CaptureStatus, StateByPrecedenceAndSource) {
    struct Case {
        bool running;
        const char* source;
        std::uint64_t samples;
        CaptureState want;
    } cases[] = {
        {true, "recording-file:a.qm", 10, CaptureState::Live},
        {false, "recording-file", 0, CaptureState::Replay},
        {false, "recording-file anything", 5, CaptureState::Replay},
        {false, "generated-test", 0, CaptureState::Demo},
        {false, "generated-test2", 3, CaptureState::Stopped},  // must match exactly
        {false, "recording", 3, CaptureState::Stopped},        // shorter than 14 bytes
        {false, "ftdi-mpsse-host-estimated", 3, CaptureState::Stopped},
        {false, "empty", 0, CaptureState::NoData},
    };
    for (const auto& c : cases) EXPECT_EQ(capture_state({c.running, c.source, c.samples}), c.want) << c.source;
    EXPECT_EQ(capture_state_label(CaptureState::Demo), "Demo, synthetic data");
    EXPECT_EQ(capture_state_dot(CaptureState::Live), (Rgba{52, 211, 153, 255}));
    EXPECT_EQ(capture_state_dot(CaptureState::NoData), (Rgba{107, 107, 107, 255}));
}

// The state decides which fields are read. Live uses the adapter name and adds the second field in
// brackets when it is set, Replay uses the file name and falls back to "recording", and Stopped
// gives no detail even with all three filled.
TEST(CaptureStatus, DetailNamesTheAdapterOrTheFile) {
    EXPECT_EQ(capture_state_detail(CaptureState::Live, {"USB-Blaster", "A1", std::nullopt}), "USB-Blaster [A1]");
    EXPECT_EQ(capture_state_detail(CaptureState::Live, {"USB-Blaster", std::nullopt, std::nullopt}), "USB-Blaster");
    EXPECT_EQ(capture_state_detail(CaptureState::Live, {}), std::nullopt);
    EXPECT_EQ(capture_state_detail(CaptureState::Replay, {std::nullopt, std::nullopt, "run.qm"}), "run.qm");
    EXPECT_EQ(capture_state_detail(CaptureState::Replay, {}), "recording");
    EXPECT_EQ(capture_state_detail(CaptureState::Stopped, {"x", "y", "z"}), std::nullopt);
}

TEST(CaptureStatus, LogToggleCountsNewWarningsAndErrorsOnly) {
    activity::ActivityLog log;
    activity::push_activity_log(log, activity::LogLevel::Error, "old");  // seen below
    // Taken after "old" was pushed, so that error counts as seen. Of the three later entries the
    // warning and the error count and the info entry does not, which gives 2. Passing the log's
    // current sequence gives 0.
    const std::uint64_t seen = log.sequence;
    activity::push_activity_log(log, activity::LogLevel::Warning, "w1");
    activity::push_activity_log(log, activity::LogLevel::Info, "i");
    activity::push_activity_log(log, activity::LogLevel::Error, "e");
    EXPECT_EQ(unseen_log_alerts(log, seen), 2u);
    EXPECT_EQ(unseen_log_alerts(log, log.sequence), 0u);

    // The count appears only while the drawer is closed and the number is not zero. Opening the
    // drawer drops both the number and the amber, even though 2 alerts are still passed in.
    const auto closed = log_toggle_look(false, 2, false);
    EXPECT_EQ(closed.text, "Log 2");
    EXPECT_EQ(closed.colour, kAmber);
    EXPECT_EQ(closed.glyph, 0xE070u);
    EXPECT_EQ(closed.tooltip, "Open the log drawer");
    const auto open = log_toggle_look(true, 2, false);
    EXPECT_EQ(open.text, "Log");
    EXPECT_EQ(open.colour, kLightText);
    EXPECT_EQ(open.glyph, 0xE06Du);
    EXPECT_EQ(open.tooltip, "Collapse the log drawer");
    EXPECT_EQ(log_toggle_look(false, 0, false).text, "Log");
    EXPECT_EQ(log_toggle_look(false, 0, true).text, "紀錄");
}

// A rate has to fit an unsigned 64-bit count. Negative values and NaN become 0, a half rounds up
// (1234.5 gives 1235), and values too large, infinity included, stop at the maximum, because
// converting an out-of-range double to an integer is undefined in C++.
TEST(CaptureStatus, RatesAsWholeCounts) {
    EXPECT_EQ(rate_count(-5.0), 0u);
    EXPECT_EQ(rate_count(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(rate_count(1234.5), 1235u);
    EXPECT_EQ(rate_count(1e30), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(rate_count(std::numeric_limits<double>::infinity()), std::numeric_limits<std::uint64_t>::max());
}

TEST(CaptureStatus, StatisticsLineAndItsColour) {
    CaptureStatistics s{1234.4, 999.6, 12, 32768, 0, false};
    // Rates and frames are rounded, not cut off: 1234.4 reads 1,234, 999.6 reads 1,000 and 59.6
    // reads 60. Counts from 1,000 up get comma separators.
    auto line = statistics_line(s, 1'234'567, 59.6f, false);
    EXPECT_EQ(line.text,
              "Scan 1,234/s  ·  Effective 1,000/s  ·  Samples 1,234,567  ·  Render 60 fps  ·  Buffer 12 / 32,768  ·  Dropped 0");
    EXPECT_EQ(line.colour, (Rgba{151, 151, 151, 255}));
    s.dropped_samples = 1;
    s.scan_paused = true;
    // Far above the 64-bit range, so the text shows the largest count, 2^64 - 1, instead of a
    // wrapped number.
    s.scans_per_second = 1e40;
    line = statistics_line(s, 0, 0.0f, false);
    EXPECT_EQ(line.text,
              "Paused 18,446,744,073,709,551,615/s  ·  Effective 1,000/s  ·  Samples 0  ·  Render 0 fps  ·  Buffer 12 / 32,768  ·  "
              "Dropped 1");
    EXPECT_EQ(line.colour, (Rgba{248, 113, 113, 255}));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the line begins with this prefix.
    EXPECT_EQ(statistics_line(s, 0, 0.0f, true).text.rfind("已暫停 ", 0), 0u);
}

TEST(CaptureStatus, HardwareSourcesOfferTheQualityMenu) {
    EXPECT_TRUE(is_hardware_timestamp_source("ftdi-mpsse-host-estimated"));
    EXPECT_TRUE(is_hardware_timestamp_source("amd-xilinx-vivado-microseconds"));
    EXPECT_TRUE(is_hardware_timestamp_source("usb-blaster-quartus-microseconds"));
    EXPECT_FALSE(is_hardware_timestamp_source("generated-test"));
    EXPECT_FALSE(is_hardware_timestamp_source("recording-file"));
}

// The bar's fraction is the percentage divided by 100 and held to at most 1, so 40 gives 0.4 and
// 250 still gives a full bar. The path does not appear in the text.
TEST(CaptureStatus, FileJobProgressReadsItsPercentAndCapsTheBar) {
    const auto saving = progress_line({true, 40, "/tmp/a.qm"}, false);
    EXPECT_EQ(saving.text, "Saving 40%");
    EXPECT_FLOAT_EQ(saving.fraction, 0.4f);
    const auto loading = progress_line({false, 100, "/tmp/a.qm"}, true);
    EXPECT_EQ(loading.text, "正在載入 100%");
    EXPECT_FLOAT_EQ(loading.fraction, 1.0f);
    EXPECT_FLOAT_EQ(progress_line({false, 250, ""}, false).fraction, 1.0f);
}

TEST(CaptureStatus, FirstCacheFailureIsKept) {
    capture::WaveformHistory store;
    std::optional<std::string> notice;
    note_cache_failure(store, notice);
    // A store without a cache error must leave the notice unset.
    EXPECT_FALSE(notice);
    capture::WaveformHistoryProbe::cache_writer(store).error = "disk full";
    note_cache_failure(store, notice);
    EXPECT_EQ(notice, "Waveform SSD cache failed; the completed recording data was preserved: disk full");
    // The notice already holds a value, so this newer error must not replace it; the user keeps
    // seeing the failure that came first.
    capture::WaveformHistoryProbe::cache_writer(store).error = "later";
    note_cache_failure(store, notice);
    EXPECT_EQ(notice, "Waveform SSD cache failed; the completed recording data was preserved: disk full");
}

TEST(TypedKeys, CharactersFollowTheLayoutNotTheKeyPositions) {
    struct Case {
        char32_t typed;
        bool ViewKeys::*flag;
    } cases[] = {{U'+', &ViewKeys::zoom_in}, {U'=', &ViewKeys::zoom_in},   {U'-', &ViewKeys::zoom_out},
                 {U'f', &ViewKeys::fit},     {U'F', &ViewKeys::fit},       {U'n', &ViewKeys::next_edge},
                 {U'N', &ViewKeys::next_edge}, {U'p', &ViewKeys::previous_edge}};
    // Each row starts from fresh keys, so a flag set by an earlier row cannot make a later one
    // pass.
    for (const auto& c : cases) {
        ViewKeys keys;
        add_typed_key(keys, c.typed);
        EXPECT_TRUE(keys.*c.flag) << static_cast<std::uint32_t>(c.typed);
    }
    // Typed digits count from 1 and the arm flags from 0, so '2' sets arm[1]. 'x' stands for no
    // key here and must leave the flags checked below unset.
    ViewKeys keys;
    add_typed_key(keys, U'2');
    add_typed_key(keys, U'x');
    EXPECT_TRUE(keys.arm[1]);
    EXPECT_FALSE(keys.arm[0] || keys.fit || keys.zoom_in || keys.left);
}

}  // namespace
}  // namespace qv::waveform
