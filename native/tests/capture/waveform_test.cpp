/*
 * Feeds a waveform small hand-made captures and checks what its history, view and device then
 * hold. Data enters by three routes: ready samples, raw boundary scans that are thinned and
 * decoded on the way in, and whole recordings loaded at once. A live capture calls begin_capture
 * before its first batch, because that call opens the segment and sets the origin to which raw
 * times are mapped. The trigger, the view position and the markers are then expected on that same
 * mapped time line, not in raw time.
 */
#include "capture/waveform.h"

#include <gtest/gtest.h>

#include <random>

#include "capture/scan_decode.h"
#include "support/recording_test_support.h"
#include "support/waveform_history_probe.h"

namespace qv::capture {
namespace {

// Every sample carries the same constant 0 between its levels and its time, so the rising indexes
// the tests expect must be assigned by the waveform as it stores them.
model::HistorySample waveform_sample(std::vector<std::uint8_t> levels, std::uint64_t time_us) {
    return model::HistorySample{model::to_pin_codes(levels), {}, 0, time_us};
}

// Reads only the samples held in memory. The tests that call this choose MemoryOnly first.
std::vector<std::uint64_t> stored_times(const Waveform& w) {
    std::vector<std::uint64_t> out;
    for (const auto& s : w.history().memory_samples()) out.push_back(s.time_us);
    return out;
}

std::vector<std::uint64_t> stored_indexes(const Waveform& w) {
    std::vector<std::uint64_t> out;
    for (const auto& s : w.history().memory_samples()) out.push_back(s.index);
    return out;
}

// 100 µs/div: a window of 1 ms, and a preserved capture starts 100 µs after the previous one.
TEST(Waveform, OneBatchMapsTimesFiresTheTriggerAndMovesTheWindow) {
    Waveform w;
    w.history().choose_storage_mode(HistoryStorageMode::MemoryOnly);
    w.view().micros_per_div = 100;
    w.begin_capture({0});
    // Raw time 5,000 becomes 0, so 7,000 and 9,000 become 2,000 and 4,000. With ten divisions of
    // 100 µs the window is 1,000 µs wide and starts at 4,000 - 1,000 = 3,000.
    std::vector<model::HistorySample> batch{waveform_sample({0}, 5'000), waveform_sample({1}, 7'000), waveform_sample({0}, 9'000)};
    EXPECT_FALSE(w.take_samples(batch)) << "an idle trigger never fires";
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(stored_times(w), (std::vector<std::uint64_t>{0, 2'000, 4'000})) << "the first raw time is the origin";
    EXPECT_EQ(stored_indexes(w), (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_TRUE(w.view().follow_tail);
    EXPECT_EQ(w.view().view_start_us, 3'000.0) << "the window ends at the newest sample";

    // A preserved capture: a new origin, its times after the gap, its indexes after those stored.
    w.begin_capture({0});
    w.view().trigger.signal = 0;
    w.view().trigger.state = TriggerState::Armed;
    // The last stored time is 4,000, so this capture starts at 4,100 and its raw 100 maps there.
    // Raw 300 and 2,100 lie 200 and 2,000 later, at 4,300 and 6,100. The level goes from 0 to 1 at
    // 4,300, which is the rising edge the armed trigger must report. Half a window before it is
    // 4,300 - 500 = 3,800, the expected view start.
    batch = {waveform_sample({0}, 100), waveform_sample({1}, 300), waveform_sample({1}, 2'100)};
    const std::optional<TriggerHit> hit = w.take_samples(batch);
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, (TriggerHit{0, 4'300, TriggerEdge::Rising}));
    EXPECT_EQ(stored_times(w), (std::vector<std::uint64_t>{0, 2'000, 4'000, 4'100, 4'300, 6'100}));
    EXPECT_EQ(stored_indexes(w), (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(w.history().segments().size(), 2u);
    EXPECT_EQ(w.history().segments()[1].start_us, 4'100u);
    EXPECT_EQ(w.view().trigger.state, TriggerState::Triggered);
    EXPECT_FALSE(w.view().follow_tail) << "a hit stops following";
    EXPECT_EQ(w.view().view_start_us, 3'800.0) << "and centres the hit";
}

TEST(Waveform, TakeScansKeepsOnePerIntervalAndShowsTheNewestLevels) {
    model::JtagDevice selection = test::make_device({test::make_pin("1", "A"), test::make_pin("2", "B")});
    selection.pins[0].bsr_cell = 0;
    selection.pins[1].bsr_cell = 1;
    Waveform w;
    w.history().choose_storage_mode(HistoryStorageMode::MemoryOnly);
    w.begin_capture({0, 1});
    std::vector<std::size_t> pins{0, 1};
    std::optional<std::uint64_t> retention_last;
    std::vector<model::HistorySample> kept;
    // Bit 0 is pin A and bit 1 is pin B. With an interval of 1,000 µs the scan at 10,400 comes too
    // soon after 10,000, while the one at 11,000 is exactly one interval later and stays.
    std::vector<backends::ScanRecord> scans{{{0b01}, 0, 10'000}, {{0b11}, 1, 10'400}, {{0b10}, 2, 11'000}};
    EXPECT_FALSE(w.take_scans(scans, w.device(selection), {pins, 1'000, retention_last, kept}));
    EXPECT_TRUE(scans.empty());
    EXPECT_TRUE(kept.empty());
    // The retention mark stays in raw scan time, unlike the stored times, which are counted from
    // the first scan.
    EXPECT_EQ(retention_last, 11'000u);
    EXPECT_EQ(stored_times(w), (std::vector<std::uint64_t>{0, 1'000})) << "the scan 400 µs after the first is dropped";
    EXPECT_EQ(w.history().memory_samples()[1].levels, model::to_pin_codes({0, 1}));
    // The waveform has no device of its own, so device(selection) is the selection itself and the
    // newest scan, 0b10, shows up in its pins: A low, B high.
    EXPECT_EQ(selection.pins[0].value, model::LogicState::Low);
    EXPECT_EQ(selection.pins[1].value, model::LogicState::High);
}

// Runs two waveforms side by side on the same random scans. One decodes inside take_scans, the
// other receives samples already thinned and decoded by retain_and_decode_scans, and both
// histories must come out equal.
TEST(Waveform, TakeScansStoresWhatTheSameSamplesTakenWholeStore) {
    // An input, a bidir whose control does not touch its level, a three-state output whose
    // control does, a pin whose cell only long scans hold, and an index past the device's pins.
    model::JtagDevice selection = test::make_device({test::make_pin("1", "IN"), test::make_pin("2", "IO"),
                                                     test::make_pin("3", "OUT"), test::make_pin("4", "FAR")});
    selection.pins[0].bsr_cell = 0;
    selection.pins[1].bsr_cell = 1;
    selection.pins[1].bsr_function = "bidir";
    selection.pins[1].bsr_output_cell = 2;
    selection.pins[1].bsr_high_impedance = model::BsrHighImpedanceControl{3, false};
    selection.pins[2].bsr_cell = 4;
    selection.pins[2].bsr_function = "output3";
    selection.pins[2].bsr_output_cell = 4;
    selection.pins[2].bsr_high_impedance = model::BsrHighImpedanceControl{5, true};
    // Cell 20 lies in the third byte, so a scan cut to two bytes, or 16 cells, does not reach it.
    selection.pins[3].bsr_cell = 20;
    const std::vector<std::size_t> pins{0, 1, 2, 3, 99};
    // Scans are 50 µs apart. An interval of 1 lets each of them through, while 120 spans more than
    // two steps and so makes both paths drop scans.
    for (const std::uint64_t interval : {std::uint64_t{1}, std::uint64_t{120}}) {
        Waveform decoded_here, taken_whole;
        for (Waveform* w : {&decoded_here, &taken_whole}) {
            w->history().choose_storage_mode(HistoryStorageMode::MemoryOnly);
            w->begin_capture({0, 2, 3, 4});  // level index 1 is not watched
        }
        // These marks live outside the frame loop so that thinning carries on across batches.
        // Resetting them for each frame would hide differences at the batch borders.
        std::optional<std::uint64_t> last_here, last_whole;
        std::vector<model::HistorySample> kept;
        // The fixed seed gives the same scans on every run, so a failure can be repeated.
        std::mt19937 rng(7);
        std::vector<std::uint8_t> bits(3, 0);
        std::uint64_t index = 0;
        for (int frame = 0; frame < 30; ++frame) {
            std::vector<backends::ScanRecord> scans;
            for (int i = 0; i < 40; ++i, ++index) {
                // One of the 24 cells flips per scan, so neighbouring full scans differ in a
                // single bit.
                const unsigned flip = rng() % 24;
                bits[flip / 8] ^= static_cast<std::uint8_t>(1u << (flip % 8));
                // Now and then a short scan, which the decoder reads afresh.
                std::vector<std::uint8_t> scan = rng() % 9 == 0 ? std::vector<std::uint8_t>(bits.begin(), bits.end() - 1) : bits;
                scans.push_back(backends::ScanRecord{std::move(scan), index, 1'000 + index * 50});
            }
            // take_scans empties the vector it is given, so the second path needs its own copy
            // taken beforehand.
            std::vector<backends::ScanRecord> copy = scans;
            decoded_here.take_scans(scans, decoded_here.device(selection), {pins, interval, last_here, kept});
            std::vector<model::HistorySample> whole =
                retain_and_decode_scans(copy, last_whole, interval, build_decode_table(selection, pins));
            taken_whole.take_samples(whole);
        }
        const WaveformHistory& a = decoded_here.history();
        const WaveformHistory& b = taken_whole.history();
        EXPECT_EQ(a.change_lists(), b.change_lists()) << interval;
        EXPECT_EQ(a.transition_counts(), b.transition_counts()) << interval;
        // This must stay an assertion that stops the test: the std::equal below is given no end
        // for the second range and would read past it if that were shorter.
        ASSERT_EQ(a.memory_samples().size(), b.memory_samples().size()) << interval;
        EXPECT_TRUE(std::equal(a.memory_samples().begin(), a.memory_samples().end(), b.memory_samples().begin()));
        // Guards against two histories that agree only because almost nothing happened on the
        // output pin.
        EXPECT_GT(a.change_lists()[2].size(), 20u) << "the output's level and drive both moved";
    }
}

TEST(Waveform, InstancesStayIndependent) {
    model::JtagDevice selection = test::make_device({test::make_pin("1", "A")});
    Waveform main;
    Waveform package(test::make_device({test::make_pin("9", "Z"), test::make_pin("8", "Y")}, "CPU"));
    EXPECT_EQ(&main.device(selection), &selection) << "the main waveform shows the selection";
    EXPECT_EQ(package.device(selection).name, "CPU");
    EXPECT_TRUE(package.has_own_device());

    main.view().micros_per_div = 100;
    main.begin_capture({0});
    // The newest sample is at 5,000 and the window is 1,000 µs wide, hence the view start of 4,000
    // expected below.
    std::vector<model::HistorySample> batch{waveform_sample({0}, 0), waveform_sample({1}, 5'000)};
    main.take_samples(batch);
    main.set_source("generated-test");
    package.load_recording({waveform_sample({1, 0}, 50), waveform_sample({0, 0}, 150)}, {0, 1}, {}, {100});

    EXPECT_EQ(main.history().samples_appended(), 2u);
    EXPECT_EQ(package.history().samples_appended(), 2u);
    EXPECT_EQ(main.view().view_start_us, 4'000.0);
    EXPECT_EQ(package.view().view_start_us, 0.0);
    EXPECT_FALSE(main.view().time_slots[kMarkerA]);
    // The recording starts at raw time 50, so its marker at 100 moves to 50 along with the
    // samples.
    EXPECT_EQ(package.view().time_slots[kMarkerA], 50u);
    EXPECT_EQ(package.source(), "empty");

    main.reset();
    EXPECT_EQ(main.history().samples_appended(), 0u);
    EXPECT_EQ(package.history().samples_appended(), 2u);
    EXPECT_EQ(package.view().time_slots[kMarkerA], 50u);
}

TEST(Waveform, PreservedCaptureGapFollowsTheScale) {
    struct Case {
        double micros_per_div;
        std::uint64_t want_start;
    };
    // The gaps after 20,000 are 5,000, 100 and 1,000,000 µs. The first is half a division, but at
    // 100 µs per division the gap is a whole one, and at 60 s per division it is only one second,
    // so it is not simply proportional to the scale.
    for (const Case c : {Case{10'000, 25'000}, Case{100, 20'100}, Case{60'000'000, 1'020'000}}) {
        Waveform w;
        WaveformHistory& h = w.history();
        w.view().micros_per_div = c.micros_per_div;
        // The probe plants an earlier capture directly in the history, so no samples have to be
        // fed to give begin_capture something to follow.
        capture::WaveformHistoryProbe::last_time_us(h) = 20'000;
        capture::WaveformHistoryProbe::segments(h).push_back({0, 20'000, 1});
        const auto now = w.begin_capture({0});
        ASSERT_EQ(h.segments().size(), 2u);
        EXPECT_EQ(h.segments().back().start_us, c.want_start);
        // Until a first sample arrives the new segment has no length, and its start is still
        // marked as pending.
        EXPECT_EQ(h.segments().back().end_us, c.want_start);
        EXPECT_EQ(h.segments().back().started_unix_ms, now);
        EXPECT_TRUE(h.segment_start_pending());
    }
}

TEST(Waveform, LoadRecordingRebasesDerivesSegmentEngagesDiskAndPlacesMarkers) {
    Waveform w;
    WaveformHistory& h = w.history();
    w.load_recording({waveform_sample({1}, 1'000'000), waveform_sample({0}, 1'000'500), waveform_sample({1}, 1'001'000)}, {0}, {},
                     {1'000'100, 1'000'200, 1'000'300, 1'000'400});
    ASSERT_EQ(h.memory_samples().size(), 3u);
    EXPECT_EQ(h.memory_samples()[1].time_us, 500u);
    ASSERT_EQ(h.segments().size(), 1u);
    // The single segment covers the rebased samples from first to last, 0 to 1,000.
    EXPECT_EQ(h.segments()[0], (model::CaptureSegment{0, 1000, std::nullopt}));
    EXPECT_TRUE(h.disk_spill_active());
    EXPECT_EQ(h.last_time_us(), 1000u);
    EXPECT_EQ(w.view().time_slots[kMarkerA], 100u);
    EXPECT_EQ(w.view().time_slots[kMarkerC], 300u);
    EXPECT_FALSE(w.view().time_slots[3]);  // a fourth marker is ignored
    // The levels run 1, 0, 1, which makes two transitions; the first sample is not counted as one.
    EXPECT_EQ(h.transition_counts()[0], 2u);
}

TEST(Waveform, ResetClearsWatchedPinsAndTrigger) {
    Waveform w;
    w.history().set_watched_pins({1}, false);
    w.view().trigger.state = TriggerState::Armed;
    // The trigger refers to a signal by index, so a reset that drops the watched pins has to drop
    // this reference as well.
    w.view().trigger.signal = 1;
    w.reset();
    EXPECT_TRUE(w.history().watched_pins().empty());
    EXPECT_TRUE(w.history().change_lists().empty());
    EXPECT_EQ(w.view().trigger.state, TriggerState::Idle);
    EXPECT_FALSE(w.view().trigger.signal);
}

}  // namespace
}  // namespace qv::capture
