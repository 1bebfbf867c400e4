// Long recordings are saved as one gzip member of independent blocks, listed in its header:
// every gzip reader takes the member, the program loads it back, and a damaged block is refused.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "base/gzip_blocks.h"
#include "base/gzip_member.h"
#include "formats/cache/history_block.h"
#include "formats/qm/block_recording_load.h"
#include "formats/qm/recording_writer.h"
#include "formats/waveform_loader.h"
#include "support/recording_test_support.h"

namespace qv::formats {
namespace {

// Enough rows for the writer to choose blocks, and for at least four of them, which the tests
// below rely on.
constexpr std::uint64_t kSamples = 40'000;

// A view without a copy, so the string must outlive it, and `from` must not exceed its size. The
// tests pass 8 to step over the file's magic and land on the gzip member.
std::span<const std::uint8_t> bytes_of(const std::string& text, std::size_t from = 0) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()) + from, text.size() - from};
}

// Two recorded pins and one hidden without data; every third sample carries drives.
std::vector<model::HistorySample> rows(std::uint64_t first, std::uint64_t count) {
    std::vector<model::HistorySample> out;
    // Rows follow from their index alone, so a test can compute the expected rows again. Row 3,
    // for example, has levels {3, 0, 1}, drives {3, 1, 3} and time 3500; row 4 has no drives at
    // all.
    for (std::uint64_t i = first; i < first + count; ++i) {
        model::HistorySample s;
        s.levels = {static_cast<std::uint8_t>(i % 4), static_cast<std::uint8_t>((i / 7) % 2), 1};
        if (i % 3 == 0) s.drives = {3, static_cast<std::uint8_t>(i % 3 == 0 ? (i / 3) % 3 : 3), 3};
        s.index = i;
        s.time_us = 500 + i * 1000;
        out.push_back(std::move(s));
    }
    return out;
}

// A capture of kSamples saved from a block in memory, a cache block file and the tail, so the
// blocks of the file cut across where the rows are kept.
struct LongSave {
    // The folder is kept beside the input so that tests can write altered copies next to the saved
    // file.
    std::filesystem::path dir;
    qm::RecordingWriteInput input;
};

LongSave long_save(const std::string& area) {
    LongSave save;
    save.dir = test::fresh_test_dir(area);
    auto& input = save.input;
    input.path = save.dir / "long.qm";
    input.device = test::make_device({test::make_pin("A1", "CLK"), test::make_pin("B2", "DATA", model::PinDirection::Bidir),
                                      test::make_pin("C3", "HIDDEN", model::PinDirection::Output, false)});
    // The rows are held in memory and no file of this name is written here, so the writer has to
    // take them from the pointer.
    input.blocks.push_back({save.dir / "mem.qmhist", 15'000, model::CachedBlock::State::InFlight,
                            std::make_shared<const std::vector<model::HistorySample>>(rows(0, 15'000))});
    // This block is the opposite case: it has no rows in memory, and they must be read from the
    // file. The check is an EXPECT since the function returns a value.
    const auto on_disk = save.dir / "block-1.qmhist";
    EXPECT_TRUE(cache::write_history_block(on_disk, rows(15'000, 12'345)).ok());
    input.blocks.push_back({on_disk, 12'345, model::CachedBlock::State::Written, nullptr});
    // The tail continues where the blocks end, 15,000 + 12,345 = 27,345, and holds the remaining
    // 12,655 rows. The three parts must be in order and add up to sample_count.
    input.tail = rows(27'345, kSamples - 27'345);
    input.sample_count = kSamples;
    input.source = "generated-test";
    // The segment ends at the time of the last row, 500 + 39,999 * 1000 = 39,999,500, using the
    // same formula as rows.
    input.segments.push_back({500, 500 + (kSamples - 1) * 1000, std::nullopt});
    return save;
}

// Loads the file through the general loader and compares it with freshly computed rows, so it does
// not matter whether the blocks or the single stream were used. The ASSERTs leave just this
// function; the calling test goes on.
void expect_rows_back(const std::filesystem::path& path) {
    LoadProgress progress;
    auto loaded = load_recording_file(path, std::nullopt, progress);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message() << ": " << loaded.error().cause;
    const auto all = rows(0, kSamples);
    // Comes before the loop, which indexes by row number.
    ASSERT_EQ(loaded->samples.size(), kSamples);
    for (std::uint64_t i = 0; i < kSamples; ++i) {
        const auto& got = loaded->samples[i];
        ASSERT_EQ(got.index, i);
        ASSERT_EQ(got.time_us, all[i].time_us);
        // Levels are compared for the two recorded pins; the hidden one is not in the file.
        ASSERT_EQ(got.levels[0], all[i].levels[0]) << i;
        ASSERT_EQ(got.levels[1], all[i].levels[1]) << i;
        if (all[i].drives.empty()) {
            ASSERT_TRUE(got.drives.empty()) << i;
        } else {
            // Drives still have one slot for each of the three pins of the row.
            ASSERT_EQ(got.drives.size(), 3u) << i;
            ASSERT_EQ(got.drives[1], all[i].drives[1]) << i;
        }
    }
    EXPECT_EQ(progress.last(), 100);
}

// Empty when the program is not found or could not be run. An exit status that reports failure
// still gives a result, so callers must check it.
std::optional<platform::CapturedOutput> run_blocks_tool(const std::string& program, std::vector<std::string> args) {
    if (!platform::find_program(program)) return std::nullopt;
    platform::SpawnOptions spawn;
    spawn.program = program;
    spawn.args = std::move(args);
    auto r = platform::run_captured(spawn);
    if (!r.ok()) return std::nullopt;
    return r.value();
}

TEST(RecordingBlocks, AStoppedSaveLeavesNoFileUnderAnyName) {
    // Stopped once its first rows are written, as the program's end stops it: a long save
    // (blocks) and a short one (one stream).
    for (const bool long_one : {true, false}) {
        SCOPED_TRACE(long_one ? "blocks" : "one stream");
        auto save = long_save("recording-stopped");
        if (!long_one) {
            // With the blocks gone and 100 rows in the tail the save takes the single-stream path.
            // The segment is dropped too, because it spans all 40,000 rows.
            save.input.blocks.clear();
            save.input.tail = rows(0, 100);
            save.input.sample_count = 100;
            save.input.segments.clear();
        }
        // The input keeps a pointer to this flag, so the flag must outlive the write.
        std::atomic<bool> stop{false};
        save.input.stop = &stop;
        // The writer's own progress calls raise the flag, so the stop falls at the same stage on
        // each run and needs no second thread.
        auto written = qm::write_recording(save.input, [&](std::uint8_t percent) {
            if (percent >= 5) stop = true;
        });
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().kind, SaveErrorKind::Stopped);
        // Only the cache block the save read from is there: no recording, no temporary.
        for (const auto& entry : std::filesystem::directory_iterator(save.dir))
            EXPECT_TRUE(entry.path().filename().string().ends_with(".qmhist")) << entry.path();
    }
}

TEST(RecordingBlocks, ALongSaveIsOneGzipMemberThatGzipAndTheSingleStreamReaderTake) {
    auto save = long_save("recording-blocks");
    auto written = qm::write_recording(save.input, {});
    ASSERT_TRUE(written.ok()) << written.error().message();
    const std::string file = test::read_file(save.input.path);
    // A successful save returns the size of the file in bytes.
    ASSERT_EQ(*written, file.size());

    // The header lists the blocks, which fill the member up to its trailer.
    const auto index = base::read_gzip_block_index(bytes_of(file, 8));
    ASSERT_TRUE(index.has_value());
    // The list test changes entries up to number 3, so there must be at least four blocks.
    ASSERT_GE(index->blocks.size(), 4u);
    std::uint64_t compressed = 0, text = 0;
    for (const auto& block : index->blocks) {
        compressed += block.compressed;
        text += block.text;
    }
    // The first 8 bytes are the magic and the last 8 the gzip trailer, a checksum and a length.
    // Equality means there are no gaps or unlisted bytes between the blocks.
    EXPECT_EQ(8 + index->header_bytes + compressed + 8, file.size());

    // UINT64_MAX leaves the size of the text unlimited.
    const auto single = base::gunzip_member(bytes_of(file, 8), UINT64_MAX);
    ASSERT_TRUE(single.ok()) << single.error().message;
    EXPECT_EQ(single->size(), text);
    // The last block has to close the samples array and the document.
    EXPECT_TRUE(single->ends_with("]}"));

    // The magic is cut off, since gzip expects its own header at the start of the file.
    test::write_file(save.dir / "payload.gz", file.substr(8));
    auto gzip = run_blocks_tool("gzip", {"-dc", (save.dir / "payload.gz").string()});
    ASSERT_TRUE(gzip.has_value()) << "gzip is not installed";
    EXPECT_TRUE(gzip->status.success()) << gzip->stderr_text;
    EXPECT_EQ(gzip->stdout_text, *single);

    expect_rows_back(save.input.path);

    // The same capture saved again gives the same bytes.
    save.input.path = save.dir / "again.qm";
    // Equal bytes under another name also show that the file name does not get into the contents.
    ASSERT_TRUE(qm::write_recording(save.input, {}).ok());
    EXPECT_EQ(test::read_file(save.input.path), file);
}

// What reading by blocks gave: the head is empty when the member was refused.
struct BlockRead {
    std::optional<qm::WaveformRecording> head;
    std::size_t rows = 0;
};

// Calls the block reader directly, without the fallback of load_recording_file. Tests can
// therefore tell a file that was read by blocks from one that loaded as a single stream.
BlockRead read_blocks(const std::string& file) {
    RecordingLoadLimits limits;
    DenseLevelBudget budget(limits);
    const std::optional<model::JtagDevice> no_device;
    qm::LoadedRowBuilder rows(no_device, &budget);
    LoadProgress progress;
    BlockRead out;
    const auto member = bytes_of(file, 8);
    const qm::MemberBytes reader{member.size(), [member](std::uint64_t offset, std::span<std::uint8_t> into) {
                                     // The offset is tested first so that the subtraction cannot
                                     // wrap. With 100 bytes, a read of 20 at 90 is refused because
                                     // 20 is more than the 10 left.
                                     if (offset > member.size() || into.size() > member.size() - offset) return false;
                                     std::copy_n(member.begin() + static_cast<std::ptrdiff_t>(offset), into.size(),
                                                 into.begin());
                                     return true;
                                 }};
    out.head = qm::read_block_recording(reader, budget, rows, limits, progress);
    // Taken after the read, which fills the builder.
    out.rows = rows.rows().size();
    return out;
}

// Low byte first, as gzip stores its numbers: 0x01020304 becomes 04 03 02 01.
void put_u32(std::string& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
}

// The blocks the header lists are read apart; a list that does not match the member is left
// to the one stream, which loads the file all the same.
TEST(RecordingBlocks, ListedBlocksAreReadApartAndAListThatLiesFallsBackToOneStream) {
    auto save = long_save("recording-block-read");
    ASSERT_TRUE(qm::write_recording(save.input, {}).ok());
    const std::string file = test::read_file(save.input.path);
    const auto read = read_blocks(file);
    ASSERT_TRUE(read.head.has_value());
    EXPECT_EQ(read.rows, kSamples);
    // Three pins went in, but the hidden one is not saved as a signal.
    EXPECT_EQ(read.head->signals.size(), 2u);
    EXPECT_EQ(read.head->segments, save.input.segments);
    EXPECT_EQ(read.head->source, "generated-test");

    const auto index = base::read_gzip_block_index(bytes_of(file, 8));
    ASSERT_TRUE(index.has_value());
    // Entry b sits at 8 (magic) + 16 (header to the list) + 8 b.
    const auto entry = [](std::size_t b) { return 8 + 16 + 8 * b; };
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
    };
    // Swapping two sizes leaves their sum unchanged, so a check of the total alone would miss it;
    // the other two changes alter one total each. The compressed data itself is left as it was,
    // which is why the single stream can still load these files.
    const Case cases[] = {
        {"two blocks' sizes swapped",
         [&](std::string& f) {
             put_u32(f, entry(1), index->blocks[2].compressed);
             put_u32(f, entry(2), index->blocks[1].compressed);
         }},
        {"a text listed a byte longer", [&](std::string& f) { put_u32(f, entry(2) + 4, index->blocks[2].text + 1); }},
        {"a block listed a byte shorter", [&](std::string& f) { put_u32(f, entry(3), index->blocks[3].compressed - 1); }},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so the changes do not add up.
        std::string changed = file;
        c.change(changed);
        EXPECT_FALSE(read_blocks(changed).head.has_value()) << c.what;
        test::write_file(save.dir / "listed.qm", changed);
        expect_rows_back(save.dir / "listed.qm");
    }
}

// A file of the single-stream writer (no block list) loads as before.
TEST(RecordingBlocks, ARecordingWrittenAsOneStreamStillLoads) {
    auto save = long_save("recording-one-stream");
    ASSERT_TRUE(qm::write_recording(save.input, {}).ok());
    const std::string file = test::read_file(save.input.path);
    const auto text = base::gunzip_member(bytes_of(file, 8), UINT64_MAX);
    ASSERT_TRUE(text.ok());
    // Keeps the magic and replaces the member with one compressed anew from the same text.
    std::string old_file = file.substr(0, 8);
    base::GzipMemberWriter gz(
        [&](std::span<const std::uint8_t> bytes) {
            old_file.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return true;
        },
        6);
    ASSERT_TRUE(gz.write(*text) && gz.finish());
    // Confirms that the new member has no block list, without which the load below would not test
    // the single stream.
    ASSERT_FALSE(base::read_gzip_block_index(bytes_of(old_file, 8)).has_value());
    test::write_file(save.dir / "old.qm", old_file);
    expect_rows_back(save.dir / "old.qm");
}

// A block whose bytes were damaged, or a trailer whose checksum no longer matches, is refused
// with the load's own error and no rows.
TEST(RecordingBlocks, ADamagedBlockOrChecksumIsRefused) {
    auto save = long_save("recording-damaged");
    ASSERT_TRUE(qm::write_recording(save.input, {}).ok());
    const std::string file = test::read_file(save.input.path);
    const auto index = base::read_gzip_block_index(bytes_of(file, 8));
    ASSERT_TRUE(index.has_value());
    // The magic, the member's header and the first two blocks come before it; header_bytes counts
    // from the start of the member, not of the file.
    std::size_t third_block = 8 + index->header_bytes + index->blocks[0].compressed + index->blocks[1].compressed;
    struct Case {
        const char* what;
        std::size_t at;
        std::size_t length;
    };
    // The first case hits compressed data, the second a single byte of the CRC-32 that opens the
    // 8-byte trailer, with all blocks left intact.
    const Case cases[] = {
        {"the middle of the third block", third_block + index->blocks[2].compressed / 2, 16},
        {"the trailer's checksum", file.size() - 8, 1},
    };
    for (const Case& c : cases) {
        std::string damaged = file;
        // XOR with a nonzero value changes each byte it touches, whatever was there before.
        for (std::size_t i = c.at; i < c.at + c.length; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        EXPECT_FALSE(read_blocks(damaged).head.has_value()) << c.what;
        test::write_file(save.dir / "damaged.qm", damaged);
        LoadProgress progress;
        // The block reader has refused the file above; the general loader must fail as well, so
        // its single-stream path does not accept the damage either.
        auto loaded = load_recording_file(save.dir / "damaged.qm", std::nullopt, progress);
        ASSERT_FALSE(loaded.ok()) << c.what;
        EXPECT_EQ(loaded.error().message(), "Invalid compressed Quellmar waveform") << c.what;
    }
}

}  // namespace
}  // namespace qv::formats
