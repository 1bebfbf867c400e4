/*
 * Saves recordings and checks them from three sides: loaded back through the program's own loader,
 * compared byte by byte with the expected layout, and unpacked by external gzip and Python when
 * these are installed. The input joins blocks already spilled to disk with samples still in
 * memory, and sample_count covers both. The failure tests check that a save which cannot finish
 * leaves the target as it was, removes its temporary and gives a usable message.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "formats/waveform_loader.h"
#include "formats/qm/recording_writer.h"
#include "support/recording_test_support.h"
#include "base/gzip_member.h"
#include "capture/waveform_history.h"
#include "support/waveform_history_probe.h"

namespace qv::formats {
namespace {

// Gives nothing when the program is not found or could not be run, so callers can tell a missing
// tool from one that rejected the file. The exit status is left for the caller to check.
std::optional<platform::CapturedOutput> run_roundtrip_tool(const std::string& program, std::vector<std::string> args) {
    if (!platform::find_program(program)) return std::nullopt;
    platform::SpawnOptions spawn;
    spawn.program = program;
    spawn.args = std::move(args);
    auto r = platform::run_captured(spawn);
    if (!r.ok()) return std::nullopt;
    return r.value();
}

// The four pins cover the cases the writer separates: a plain input, a pin with a custom name, a
// power pin and a hidden output. The quotes in the custom name make the writer escape it in keys
// and labels.
model::JtagDevice three_pin_device() {
    auto device = test::make_device({test::make_pin("A1", "CLK"), test::make_pin("B2", "DATA", model::PinDirection::Bidir),
                                        test::make_pin("C3", "VCC", model::PinDirection::Power),
                                        test::make_pin("D4", "HIDDEN", model::PinDirection::Output, false)});
    device.pins[1].custom_name = "SDA \"bus\"";
    return device;
}

// Values depend on the index alone, so a test can compare any loaded sample with its source. For i
// = 7 the levels are {3, 0, 1, 1}, the drives {3, 1, 3, 1} and the time 11500 microseconds.
std::vector<model::HistorySample> samples_for(std::uint64_t n) {
    std::vector<model::HistorySample> out;
    for (std::uint64_t i = 0; i < n; ++i) {
        model::HistorySample s;
        s.levels = {static_cast<std::uint8_t>(i % 4), static_cast<std::uint8_t>((i / 3) % 2), 1,
                    static_cast<std::uint8_t>((i / 5) % 2)};
        // Even samples have no drives, so both forms of a sample alternate through the recording.
        if (i % 2) s.drives = {3, static_cast<std::uint8_t>(i % 3), 3, 1};
        s.index = i;
        s.time_us = 1000 + i * 1500;
        out.push_back(std::move(s));
    }
    return out;
}

TEST(RecordingRoundTrip, SaveThenLoadGivesTheSameLevelsDrivesSegmentsAndMarkers) {
    const auto dir = test::fresh_test_dir("recording");
    // A capture that spilled blocks to disk, saved from cached blocks plus memory.
    capture::WaveformHistory history;
    // Ten samples to a block and no memory buffer make this short capture spill to disk.
    capture::WaveformHistoryProbe::block_samples(history) = 10;
    capture::WaveformHistoryProbe::ram_buffer_mib(history) = 0;
    capture::WaveformHistoryProbe::cache_writer(history).cache_root = dir;
    // Reports a fixed 50 GiB free, so the result does not depend on the disk of the machine
    // running the test.
    capture::WaveformHistoryProbe::cache_writer(history).free_space_probe = [] { return capture::DiskFree{true, std::uint64_t{50} << 30}; };
    const auto all = samples_for(95);
    history.begin_capture({0, 1, 2, 3}, 0);
    // 95 is a multiple of 5, so the end of the last batch is exactly the end of the list. A count
    // that is not would read past it.
    for (std::size_t i = 0; i < all.size(); i += 5) {
        history.ingest_batch(std::vector<model::HistorySample>(all.begin() + i, all.begin() + i + 5));
        (void)history.flush_cache();
    }
    ASSERT_FALSE(history.failure());
    // Without at least two blocks the save below would not cover the join from one block to the
    // next.
    ASSERT_GE(history.cache_writer().cached_blocks.size(), 2u);

    qm::RecordingWriteInput input;
    input.path = dir / "capture.qm";
    input.device = three_pin_device();
    // Blocks hold the older samples and the tail those still in memory. Together they must make up
    // the 95 given as sample_count, in time order.
    input.blocks = history.cache_writer().cached_blocks;
    input.tail.assign(history.memory_samples().begin(), history.memory_samples().end());
    input.sample_count = all.size();
    input.source = "ftdi-mpsse-host-estimated";
    input.segments = history.segments();
    input.markers_us = {2500, 4000};
    // Pin 3 is hidden and would otherwise be left out. Naming it here as having data gets it
    // recorded.
    input.pins_with_data = {3};
    std::vector<int> percents;
    auto size = qm::write_recording(input, [&](std::uint8_t p) { percents.push_back(p); });
    ASSERT_TRUE(size.ok()) << size.error().message();
    EXPECT_EQ(*size, std::filesystem::file_size(input.path));
    EXPECT_EQ(percents.front(), 1);
    EXPECT_EQ(percents.back(), 100);

    LoadProgress progress;
    auto loaded = load_recording_file(input.path, std::nullopt, progress);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message() << ": " << loaded.error().cause;
    // The device is stored whole, so the power pin comes back too although it has no signal.
    EXPECT_EQ(loaded->device.pins.size(), 4u);
    // CLK, DATA and the hidden pin with data are recorded; the power pin is not.
    EXPECT_EQ(loaded->signal_pins, (std::vector<std::uint64_t>{0, 1, 3}));
    ASSERT_EQ(loaded->samples.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& got = loaded->samples[i];
        EXPECT_EQ(got.time_us, all[i].time_us);
        EXPECT_EQ(got.index, all[i].index);
        EXPECT_EQ(got.levels[0], all[i].levels[0]);
        EXPECT_EQ(got.levels[1], all[i].levels[1]);
        EXPECT_EQ(got.levels[2], 3);  // not recorded
        EXPECT_EQ(got.levels[3], all[i].levels[3]);
        // A sample saved without drives must load without them, not with a list of unknown values.
        if (all[i].drives.empty()) {
            EXPECT_TRUE(got.drives.empty());
        } else {
            ASSERT_EQ(got.drives.size(), 4u);
            EXPECT_EQ(got.drives[1], all[i].drives[1]);
            EXPECT_EQ(got.drives[3], all[i].drives[3]);
        }
    }
    EXPECT_EQ(loaded->segments, history.segments());
    EXPECT_EQ(loaded->markers_us, (std::vector<std::uint64_t>{2500, 4000}));
    EXPECT_EQ(loaded->source, "ftdi-mpsse-host-estimated");
    EXPECT_EQ(loaded->device.pins[1].custom_name, "SDA \"bus\"");

    // Saving the same recording twice gives identical bytes.
    const std::string first = test::read_file(input.path);
    // The second save goes to another name, so equal bytes also show that the path does not enter
    // the file.
    input.path = dir / "again.qm";
    ASSERT_TRUE(qm::write_recording(input, {}).ok());
    EXPECT_EQ(test::read_file(input.path), first);
}

TEST(RecordingRoundTrip, FileLayoutIsMagicThenOneStandardGzipMember) {
    const auto dir = test::fresh_test_dir("recording");
    qm::RecordingWriteInput input;
    input.path = dir / "layout.qm";
    input.device = three_pin_device();
    input.tail = samples_for(3);
    input.sample_count = 3;
    input.source = "generated-test";
    ASSERT_TRUE(qm::write_recording(input, {}).ok());
    const std::string bytes = test::read_file(input.path);
    // 8 bytes of magic, 10 of gzip header and 8 of gzip trailer make 26, so a longer file has some
    // compressed data between them.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("QMWV2\x1A\x0D\x0A", 8));
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end. The zeros include the modification time, which keeps repeated saves identical, and FF
    // means an unknown operating system.
    EXPECT_EQ(bytes.substr(8, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10));
    // Decoding starts after the magic and is capped at 16 MiB of output.
    const auto body = base::gunzip_member(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 8, bytes.size() - 8),
                                    1 << 24);
    ASSERT_TRUE(body.ok());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and fixes the order of the first members.
    EXPECT_EQ(body->rfind("{\"schema\":\"quellmar.waveform_recording.v1\",\"version\":2,\"source\":\"generated-test\","
                          "\"device\":{",
                          0),
              0u);
    EXPECT_NE(body->find("\"signals\":[{\"key\":\"A1::CLK\",\"label\":\"CLK\",\"direction\":\"input\""), std::string::npos);
    // Sample 1 is at 1000 + 1500 = 2500 microseconds, written as 2.5 ms. CLK has drive 3, meaning
    // unknown, and is left out of drives, while the second pin's 1 is written. The hidden pin is
    // missing because pins_with_data is empty here.
    EXPECT_NE(body->find("{\"index\":1,\"time_ms\":2.5,\"values\":{\"A1::CLK\":1,\"B2::SDA \\\"bus\\\"\":0},"
                         "\"drives\":{\"B2::SDA \\\"bus\\\"\":1}}"),
              std::string::npos);
    EXPECT_EQ(body->find("\"segments\""), std::string::npos);  // empty lists are not written
    EXPECT_EQ(body->find('\n'), std::string::npos);

    // The world's gzip tools read the payload after the magic.
    test::write_file(dir / "payload.gz", bytes.substr(8));
    if (auto gz = run_roundtrip_tool("gzip", {"-t", (dir / "payload.gz").string()})) {
        EXPECT_TRUE(gz->status.success()) << gz->stderr_text;
    }
    // Decodes the payload in two ways, where adding 16 to the window bits tells zlib to expect a
    // gzip wrapper, and then parses it as JSON. Python itself drops the 8 bytes of magic.
    const std::string script =
        "import gzip, zlib, sys, json\n"
        "data = open(sys.argv[1], 'rb').read()[8:]\n"
        "a = gzip.decompress(data)\n"
        "b = zlib.decompress(data, 16 + zlib.MAX_WBITS)\n"
        "assert a == b\n"
        "doc = json.loads(a)\n"
        "print(len(doc['samples']), doc['schema'])\n";
    auto py = run_roundtrip_tool("python3", {"-c", script, input.path.string()});
    // The layout checks above have already run by this point, so skipping loses just the Python
    // part.
    if (!py) GTEST_SKIP() << "python3 is not installed";
    EXPECT_TRUE(py->status.success()) << py->stderr_text;
    EXPECT_EQ(py->stdout_text, "3 quellmar.waveform_recording.v1\n");
}

TEST(RecordingRoundTrip, FailedSaveLeavesTheOldRecordingIntact) {
    const auto dir = test::fresh_test_dir("recording");
    test::write_file(dir / "keep.qm", "old recording");
    qm::RecordingWriteInput input;
    input.path = dir / "keep.qm";
    input.device = three_pin_device();
    // The block claims ten written samples, but its file does not exist, so the save fails while
    // collecting data rather than when creating its output.
    input.blocks.push_back(model::CachedBlock{dir / "vanished.qmhist", 10, model::CachedBlock::State::Written, nullptr});
    input.sample_count = 10;
    auto r = qm::write_recording(input, {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "Unable to encode compressed waveform recording");
    EXPECT_EQ(test::read_file(dir / "keep.qm"), "old recording");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left behind

    input.path = dir / "no-such-folder" / "x.qm";
    // With no blocks and no samples, the missing folder is the one thing left that can fail.
    input.blocks.clear();
    input.sample_count = 0;
    r = qm::write_recording(input, {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "Unable to create " + input.path.string());
    // The short message names the path, and the text for the user adds the system's reason to it.
    EXPECT_EQ(formats::save_failure_text(r.error()),
              "Unable to create " + input.path.string() + ": No such file or directory (os error 2)");

    // Saving over an existing file replaces it.
    input.path = dir / "keep.qm";
    // The input still has no samples, so this also shows that an empty recording can be saved.
    ASSERT_TRUE(qm::write_recording(input, {}).ok());
    EXPECT_EQ(test::read_file(dir / "keep.qm").substr(0, 5), "QMWV2");
}

// Input is whole microseconds and output is milliseconds. Whole values keep ".0", so 2000 gives
// 2.0, and trailing zeros are otherwise dropped, so 1500 gives 1.5.
TEST(RecordingRoundTrip, TimeTextIsShortestWithPointZero) {
    EXPECT_EQ(qm::format_time_ms(1500), "1.5");
    EXPECT_EQ(qm::format_time_ms(2000), "2.0");
    EXPECT_EQ(qm::format_time_ms(1), "0.001");
    EXPECT_EQ(qm::format_time_ms(0), "0.0");
    EXPECT_EQ(qm::format_time_ms(123456789), "123456.789");
}

// A disk that fills up half way: the file-size limit stands in for it (a real full disk needs a
// mount), and the failure carries the system's reason instead of the bare sentence.
TEST(RecordingRoundTrip, AWriteThatRunsOutOfRoomSaysWhy) {
    const auto dir = test::fresh_test_dir("recording-full");
    qm::RecordingWriteInput input;
    input.path = dir / "full.qm";
    input.device = three_pin_device();
    std::uint32_t noise = 12345;  // levels that do not compress to nothing
    for (std::uint64_t i = 0; i < 200'000; ++i) {
        // Unsigned arithmetic wraps, so the sequence is the same on each run. The levels come from
        // the upper bits, since the low bits of such a generator repeat after short periods.
        noise = noise * 1103515245u + 12345u;
        input.tail.push_back({{static_cast<std::uint8_t>((noise >> 16) % 3), static_cast<std::uint8_t>((noise >> 20) % 2), 1},
                              {}, i, i * 7 + (noise >> 24)});
    }
    input.sample_count = input.tail.size();

    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Passing the limit raises SIGXFSZ, which by default ends the process. When it is ignored, the
    // write returns an error that the writer can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Just the soft limit is lowered. The hard limit stays as it was, so the old value can be
    // restored without privileges.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Nothing between setting and restoring the limit may leave the test early, or later tests
    // would run with 64 KiB files. That is why the result is checked after both are restored.
    auto r = qm::write_recording(input, {});
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(r.ok());
    const std::string text = formats::save_failure_text(r.error());
    // Error 27 is EFBIG on Linux, the reason the system gives for a write past the limit.
    EXPECT_TRUE(text.ends_with(": File too large (os error 27)")) << text;
    EXPECT_FALSE(std::filesystem::exists(input.path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0) << "no temporary left behind";
}

}  // namespace
}  // namespace qv::formats
