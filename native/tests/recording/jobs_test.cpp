/*
 * Runs the recording save and load jobs directly, without their controllers, and reads the
 * messages they send through a channel. A job reports progress as percentages and closes with one
 * Done or Finished message that carries the result or the error; the channel then reads as
 * disconnected because the job has released its sender. The remaining tests cover the helpers
 * around the jobs: snapshots, request refusals, progress arithmetic, segment metadata and the
 * readers of signal members.
 */
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <thread>

#include "model/capture_segment_meta.h"
#include "recording/load_job.h"
#include "formats/progress_reader.h"
#include "recording/save_job.h"
#include "support/recording_test_support.h"
#include "support/waveform_history_probe.h"

namespace qv::recording {
namespace {

TEST(SaveJob, ProgressSequenceAndOneDone) {
    const auto dir = test::fresh_test_dir("recording");
    auto [tx, rx] = platform::make_channel<RecordingSaveMessage>();
    RecordingSaveJob job{std::move(tx), dir / "s.qm", test::make_device({test::make_pin("1", "A")}), {}, "empty",
                         {}, {}, {}, nullptr, 250};
    for (std::uint64_t i = 0; i < 250; ++i) job.history.memory_samples.push_back({{1}, {}, i, i});
    write_recording_file(std::move(job));
    std::vector<int> progress;
    std::optional<RecordingSaveDone> done;
    // The job ran on this thread, so its messages are already queued and try_recv never has to
    // wait. An empty result must therefore mean a closed channel, not a slow worker.
    for (;;) {
        auto m = rx.try_recv();
        if (!m.has_value()) {
            EXPECT_TRUE(m.disconnected());  // the job released its sender
            break;
        }
        EXPECT_FALSE(done) << "nothing follows Done";
        if (m->kind == RecordingSaveMessage::Kind::Done) done = std::move(m->done);
        else progress.push_back(m->percent);
    }
    ASSERT_TRUE(done);
    ASSERT_TRUE(done->result.ok()) << done->result.error().message();
    EXPECT_EQ(done->sample_count, 250u);
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress[0], 1);
    EXPECT_EQ(progress[1], 3);
    // The division is on integers: 270 / 250 gives 1, so the value is 6.
    EXPECT_EQ(progress[2], 6);  // after row 3: 3 * 90 / 250 + 5
    // Counted from the end, because the number of row steps in between is not fixed here. The last
    // row gives 250 * 90 / 250 + 5 = 95, and two closing steps follow it.
    EXPECT_EQ(progress[progress.size() - 3], 95);
    EXPECT_EQ(progress[progress.size() - 2], 97);
    EXPECT_EQ(progress.back(), 100);
}

TEST(SaveJob, SnapshotHiddenPinsAndMarkers) {
    capture::WaveformHistory h;
    h.set_watched_pins({0, 1, 2}, false);
    // The probe writes a change for pin 1 straight into the history, so no samples have to be
    // ingested. Pin 0 is hidden as well but has no change, which is why only index 1 is expected
    // below.
    capture::WaveformHistoryProbe::change_lists(h)[1].push_back(1);
    auto device = test::make_device({test::make_pin("1", "A", model::PinDirection::Input, false),
                                        test::make_pin("2", "B", model::PinDirection::Input, false),
                                        test::make_pin("3", "C")});
    EXPECT_EQ(hidden_pins_with_data(device, h), std::vector<std::size_t>{1});
    capture::WaveformViewState view;
    EXPECT_TRUE(set_marker_times(view).empty());
    // Marker A stays unset, so the result holds just the times that are set, without a placeholder
    // for A.
    view.time_slots[capture::kMarkerB] = 20;
    view.time_slots[capture::kMarkerC] = 30;
    EXPECT_EQ(set_marker_times(view), (std::vector<std::uint64_t>{20, 30}));
    // An incomplete history must be refused as a snapshot, since a recording made from it would
    // lack its earliest part.
    capture::WaveformHistoryProbe::history_complete(h) = false;
    EXPECT_EQ(take_history_snapshot(h).error().message(), capture::kRolledOverText);
}

TEST(LoadJob, UnreadableFileGivesProgressOneThenFinished) {
    auto [tx, rx] = platform::make_channel<WaveformLoadMessage>();
    auto device = test::make_device({});
    // The call returns only when the job is over, so both messages are waiting and their order can
    // be checked with try_recv.
    run_waveform_load_job({std::move(tx), "/nonexistent/x.qm", device, WaveformLoadTarget::MainWaveform});
    auto first = rx.try_recv();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->kind, WaveformLoadMessage::Kind::Progress);
    EXPECT_EQ(first->percent, 1);
    auto last = rx.try_recv();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->kind, WaveformLoadMessage::Kind::Finished);
    ASSERT_TRUE(last->result);
    EXPECT_EQ(last->result->error().message(), "Unable to read /nonexistent/x.qm");
    EXPECT_EQ(last->result->error().code(), "file_unreadable");  // the typed error reaches the frame loop
    // The device given to the job comes back even when the load fails.
    EXPECT_EQ(last->device_snapshot, device);
    EXPECT_TRUE(rx.try_recv().disconnected());
}

// A reader that reports some progress and then runs out of memory.
Result<model::LoadedWaveform, formats::LoadError> exhausting_reader(const std::filesystem::path&,
                                                                   const std::optional<model::JtagDevice>&,
                                                                   formats::LoadProgress& progress,
                                                                   const formats::RecordingLoadLimits&) {
    // Reporting first puts the failure in the middle of a load, after progress has begun.
    progress.report(1);
    throw std::bad_alloc();
}

TEST(LoadJob, AThrowingLoadStillDeliversItsFinishedMessageWithAnError) {
    const std::string lost = "Waveform load worker stopped before returning a result.";
    {
        auto [tx, rx] = platform::make_channel<WaveformLoadMessage>();
        WaveformLoadJob job{std::move(tx), "/tmp/x.qm", std::nullopt, WaveformLoadTarget::MainWaveform};
        // The reader is a replaceable function in the job, so the failure needs no real file;
        // /tmp/x.qm is never opened.
        job.read = exhausting_reader;
        // An exception that left the thread function would end the whole process through
        // std::terminate, so the job has to catch it and turn it into a message itself. Joining
        // first means everything it sent is queued before the loop below drains it.
        std::thread(run_waveform_load_job, std::move(job)).join();
        std::optional<WaveformLoadMessage> last;
        while (auto m = rx.try_recv()) last = std::move(*m);
        ASSERT_TRUE(last && last->result);
        EXPECT_EQ(last->kind, WaveformLoadMessage::Kind::Finished);
        EXPECT_EQ(last->result->error().message(), lost);
        EXPECT_EQ(last->result->error().code(), "worker_lost");
        EXPECT_EQ(last->path, "/tmp/x.qm");
    }
    {
        // Nothing is read before the join, so the messages of this job must fit in
        // kCompareChannelDepth. A Finished message that had to wait for room would never get it,
        // and the join would hang.
        auto [tx, rx] = platform::make_bounded_channel<CompareLoadMessage>(kCompareChannelDepth);
        CompareLoadJob job{std::move(tx), "/tmp/y.qm", "y.qm", nullptr, 7};
        job.read = exhausting_reader;
        std::thread(run_compare_load_job, std::move(job)).join();
        std::optional<CompareLoadMessage> last;
        while (auto m = rx.try_recv()) last = std::move(*m);
        ASSERT_TRUE(last && last->result);
        EXPECT_EQ(last->kind, CompareLoadMessage::Kind::Finished);
        // The id given to the job returns with its result, also on failure, so a receiver can
        // match the two.
        EXPECT_EQ(last->load_id, 7u);
        EXPECT_EQ(last->result->error().message(), lost);
    }
}

TEST(LoadJob, CompareProgressIsDroppedWhenThePaneIsFullButTheResultWaits) {
    const auto dir = test::fresh_test_dir("recording");
    // The document is built by hand with 200 samples, so that the load has progress to report
    // while nobody is reading.
    std::string doc = R"({"schema":"quellmar.waveform_recording.v1","signals":[{"key":"k","label":"L","direction":"input"}],"samples":[)";
    for (int i = 0; i < 200; ++i) doc += (i ? "," : "") + std::string(R"({"index":0,"time_ms":0,"values":{"k":1}})");
    test::write_file(dir / "c.json", doc + "]}");
    auto [tx, rx] = platform::make_bounded_channel<CompareLoadMessage>(kCompareChannelDepth);
    std::thread worker(run_compare_load_job, CompareLoadJob{std::move(tx), dir / "c.json", "c.json", nullptr, 5});
    // The pause gives the worker time to run into a full channel before the first message is taken
    // out.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the pane does not drain meanwhile
    std::vector<CompareLoadMessage> got;
    for (;;) {
        // A blocking recv is needed here because the worker may still be running. It comes back
        // empty once the sender is gone, and that ends the loop.
        auto m = rx.recv();
        if (!m) break;
        got.push_back(std::move(*m));
    }
    worker.join();
    ASSERT_FALSE(got.empty());
    // The channel can hold kCompareChannelDepth messages during the pause. The one extra is the
    // result, which waits for the first free place instead of being dropped.
    EXPECT_LE(got.size(), kCompareChannelDepth + 1);
    EXPECT_EQ(got.back().kind, CompareLoadMessage::Kind::Finished);
    EXPECT_EQ(got.back().load_id, 5u);
    ASSERT_TRUE(got.back().result->ok());
    // The path "/" has no file name part, so the fixed name is used.
    EXPECT_EQ(compare_display_name("/"), "waveform");
}

TEST(LoadRequest, RefusalsInOrder) {
    const std::filesystem::path file = std::string(QV_TEST_FIXTURES) + "/recording/gtkwave_basic.vcd";
    LoadRequestState s;
    s.save_or_load_pending = true;
    // Gives the text of the refusal, or nullopt when the request is accepted. It captures s by
    // reference, so each call sees the state as last changed.
    const auto refusal = [&](const std::filesystem::path& path, WaveformLoadTarget target) {
        const auto refused = check_waveform_load_request(s, path, target);
        return refused ? std::optional(refused->message()) : std::nullopt;
    };
    EXPECT_EQ(refusal(file, WaveformLoadTarget::MainWaveform),
              "Another waveform save or load operation is already running.");
    s = {};
    s.capture_or_jtag_busy = true;
    EXPECT_EQ(refusal(file, WaveformLoadTarget::MainWaveform),
              "Stop capture and wait for pending JTAG operations before loading the main waveform.");
    // The busy flag from the step above is still set. It blocks the main waveform but not a CPU
    // package load, so this request is accepted.
    s.cpu_package_installed = true;
    EXPECT_EQ(refusal(file, WaveformLoadTarget::CpuPackage), std::nullopt);
    // Clears the busy and package flags together, so the path checks come next and the last case
    // lacks the package again.
    s = {};
    EXPECT_EQ(refusal("relative.qm", WaveformLoadTarget::MainWaveform),
              "Waveform path must be absolute.");
    // A folder or a device exists: it is named for what it is, not called missing.
    EXPECT_EQ(refusal("/tmp", WaveformLoadTarget::MainWaveform), "Waveform path is not a regular file: /tmp");
    EXPECT_EQ(refusal("/dev/zero", WaveformLoadTarget::MainWaveform), "Waveform path is not a regular file: /dev/zero");
    EXPECT_EQ(refusal("/tmp/qv-no-such-recording.qm", WaveformLoadTarget::MainWaveform),
              "Waveform file does not exist: /tmp/qv-no-such-recording.qm");
    EXPECT_EQ(refusal(file, WaveformLoadTarget::CpuPackage),
              "Install the CPU Boundary I/O package before loading a CPU waveform.");
}

TEST(ProgressReader, BandArithmetic) {
    EXPECT_EQ(formats::ProgressReader::percent_for(1, 1, 2, 62), 62);
    EXPECT_EQ(formats::ProgressReader::percent_for(500, 100, 2, 62), 62);  // beyond total never passes the band
    // Half of the band from 2 to 62 is 30, and 2 + 30 = 32.
    EXPECT_EQ(formats::ProgressReader::percent_for(50, 100, 2, 62), 32);
    EXPECT_EQ(formats::ProgressReader::percent_for(1, 100, 60, 20), 20);   // inverted band: its end
    // Half of the band from 90 to 200 would end at 145, so the result is capped at 100.
    EXPECT_EQ(formats::ProgressReader::percent_for(5, 10, 90, 200), 100);
    std::vector<int> seen;
    formats::LoadProgress progress([&](std::uint8_t p) { seen.push_back(p); });
    std::string data(100, 'x');
    std::size_t at = 0;
    formats::ProgressReader reader(
        [&](std::uint8_t* into, std::size_t n) -> Result<std::size_t, std::string> {
            // Hands out at most what is left, so a read at the end copies nothing and returns 0,
            // which stands for end of data.
            const std::size_t k = std::min(n, data.size() - at);
            std::memcpy(into, data.data() + at, k);
            at += k;
            return k;
        },
        {}, 100, 2, 62, progress);
    // The buffer is larger than the 100 bytes of data, so the first read takes them all and jumps
    // to the end of the band. The second read returns 0 and reports nothing more, leaving a single
    // value in seen.
    std::vector<std::uint8_t> buf(8192);
    EXPECT_EQ(*reader.read(buf), 100u);
    EXPECT_EQ(*reader.read(buf), 0u);
    EXPECT_EQ(seen, std::vector<int>{62});  // the whole phase in one read, no values between
}

TEST(CaptureSegmentMeta, SerialisesSevenMembersWithNulls) {
    model::CaptureSegmentMeta meta;
    // The cast puts a raw 7 into the outcome, and serialize must still write a name for it, here
    // NOT_STARTED.
    meta.outcome = static_cast<model::AcquisitionOutcome>(7);
    EXPECT_EQ(meta.serialize().dump(),
              R"({"completed_end_us":null,"failure":null,"model_sha256":null,"outcome":"NOT_STARTED",)"
              R"("segment_start_us":0,"segment_started_unix_ms":null,"source":""})");
    meta.outcome = model::AcquisitionOutcome::Completed;
    meta.completed_end_us = 5;
    EXPECT_EQ(meta.serialize()["outcome"], "COMPLETED");
    EXPECT_EQ(meta.serialize()["completed_end_us"], 5);
}

TEST(SignalMemberReaders, KeysAndLabels) {
    const auto ok = nlohmann::json::parse(R"([{"key":"a","label":"A"},{"key":"b","label":"B"}])");
    EXPECT_EQ(*model::recording_signal_key(ok), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*model::recording_signal_label(ok), (std::vector<std::string>{"A", "B"}));
    // The first entry has no key and the second no label. The error is about the label, so the
    // label reader does not care about missing keys.
    EXPECT_EQ(model::recording_signal_label(nlohmann::json::parse(R"([{"label":"A"},{"key":"b"}])")).error(),
              "Missing QM signal label");
    // A member of the wrong type, here a number, is reported just like an absent one.
    EXPECT_EQ(model::recording_signal_key(nlohmann::json::parse(R"([{"key":5}])")).error(), "Missing QM key");
    EXPECT_TRUE(model::recording_signal_key(nlohmann::json::array())->empty());
}

}  // namespace
}  // namespace qv::recording
