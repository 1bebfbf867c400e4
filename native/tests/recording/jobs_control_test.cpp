/*
 * Checks the save and load controllers end to end: a two-sample waveform is saved, loaded back
 * from the same file and replayed into a fresh waveform. Each controller is driven the way a frame
 * loop would do it, by starting a job and then polling until it reports an end. The load reads the
 * file that the save has finished writing, so the order of the two halves matters.
 */
#include "recording/recording_jobs_control.h"

#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <thread>

#include "support/recording_test_support.h"

namespace qv::recording {
namespace {

// Poll cannot be deduced from the argument, so callers name it. The latest poll is kept, so the
// result that ended the wait reaches the caller. On a timeout the unfinished poll is still
// returned, and the caller's ASSERT on finished stops the test.
template <typename Poll, typename Controller>
Poll poll_until_done(Controller& c) {
    Poll p;
    if (!qv::test::wait_until([&] {
            p = c.poll();
            return p.finished || p.worker_lost;
        }))
        ADD_FAILURE() << "the job never finished";
    return p;
}

TEST(JobControllers, SaveThenLoadThroughTheFrameLoopSide) {
    const auto dir = test::fresh_test_dir("recording");
    capture::Waveform waveform;
    waveform.set_source("generated-test");
    waveform.history().watch_all_pins(2, false);
    waveform.history().ingest_batch({{{1, 0}, {}, 0, 0}, {{0, 1}, {}, 1, 2000}});
    waveform.view().time_slots[capture::kMarkerA] = 1000;
    auto device = test::make_device({test::make_pin("A", "CLK"), test::make_pin("B", "EN")});

    RecordingSaveController save;
    auto started = save.start(waveform, device, dir / "c.qm", nullptr);
    ASSERT_TRUE(started.ok()) << started.error().message();
    EXPECT_EQ(*started, "Saving 2 waveform samples from 0 cached block(s) to " + (dir / "c.qm").string() + ".");
    EXPECT_TRUE(save.pending());
    const auto saved = poll_until_done<SavePoll>(save);
    ASSERT_TRUE(saved.finished);
    ASSERT_TRUE(saved.finished->result.ok()) << saved.finished->result.error().message();
    EXPECT_EQ(saved.finished->sample_count, 2u);
    EXPECT_FALSE(save.pending());
    // 1048576 * 3 / 2 is 1572864 bytes, which prints as 1.50 MiB.
    EXPECT_EQ(saved_recording_log_line(2, 1048576 * 3 / 2, "/x.qm"),
              "Saved 2 waveform samples as a 1.50 MiB compressed recording to /x.qm.");

    WaveformLoadController load;
    auto requested = load.request({}, dir / "c.qm", WaveformLoadTarget::MainWaveform, device);
    ASSERT_TRUE(requested.ok()) << requested.error().message();
    // No poll has run since the first request, so that load still counts as pending and a second
    // one must be refused.
    EXPECT_EQ(load.request({}, dir / "c.qm", WaveformLoadTarget::MainWaveform, device).error().message(),
              "Another waveform save or load operation is already running.");
    const auto loaded = poll_until_done<LoadPoll>(load);
    ASSERT_TRUE(loaded.finished);
    ASSERT_TRUE(loaded.finished->result->ok());
    const model::LoadedWaveform& w = *loaded.finished->result->value();
    EXPECT_EQ(w.samples.size(), 2u);
    EXPECT_EQ(w.markers_us, std::vector<std::uint64_t>{1000});
    EXPECT_EQ(w.source, "generated-test");
    EXPECT_EQ(loaded.finished->device_snapshot, device);

    capture::Waveform replay;
    replay.load_recording(w.samples, std::vector<std::size_t>(w.signal_pins.begin(), w.signal_pins.end()), w.segments,
                          w.markers_us);
    auto all = replay.history().collect_complete();
    ASSERT_TRUE(all.ok());
    EXPECT_EQ((*all)[1].levels, (std::vector<std::uint8_t>{0, 1}));
}

}  // namespace
}  // namespace qv::recording
