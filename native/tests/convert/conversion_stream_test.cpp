// Streaming conversion: sources past the sizes the converter once held in memory go through
// every pair of formats exactly, a refusal in the middle of a file leaves nothing behind, and
// the CSV reader gives the same table however its text is cut into pieces.
#include "convert/conversion_jobs.h"
#include "convert/conversion_pipe.h"
#include "convert/csv_conversion_reader.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qv::convert {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongSamples = 300'000;
// The first signal steps through these on every sample and the second on every third. Sample 7 is
// therefore z (7 % 4 = 3) and x (7 / 3 = 2), at 10,500,007 fs. Since the first signal changes
// every time, a format that records only changes still has an event at each timestamp.
constexpr char kStates[] = {'0', '1', 'x', 'z'};

// Two signals over 300,000 samples, 1.5 ns apart (finer than a microsecond), every state.
std::vector<ConvertedSample> long_samples() {
    std::vector<ConvertedSample> samples;
    samples.reserve(kLongSamples);
    for (std::size_t i = 0; i < kLongSamples; ++i)
        samples.push_back({u128{1'500'000} * i + 7, {kStates[i % 4], kStates[(i / 3) % 4]}});
    return samples;
}

// broken_row counts file rows from 1 with the header as row 1, so sample i stands on row i + 2.
// The default 0 matches no row and gives a valid table.
std::string long_csv(std::size_t broken_row = 0) {
    std::string text = "time_fs,clk,\"data bus\"\n";
    const auto samples = long_samples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A bare H is not an accepted state, though HIGH is, so this one cell makes the reader
        // refuse the row.
        text += u128_text(samples[i].time_fs) + "," + samples[i].states[0] + "," + (i + 2 == broken_row ? 'H' : samples[i].states[1]) + "\n";
    }
    return text;
}

void expect_long(const fs::path& path, const std::string& what) {
    // Reads the result back through the converter's own reader, so a check of a written file
    // covers both its writer and its reader.
    auto read = read_conversion_source(path, "");
    ASSERT_TRUE(read) << what << ": " << read.error().text();
    EXPECT_EQ(read->signals, (std::vector<std::string>{"clk", "data bus"})) << what;
    const auto expected = long_samples();
    ASSERT_EQ(read->samples.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Only the first differing sample is reported; a shifted file would otherwise print up to
        // 300,000 failures.
        if (read->samples[i].time_fs == expected[i].time_fs && read->samples[i].states == expected[i].states) continue;
        ADD_FAILURE() << what << ": sample " << i << " is " << u128_text(read->samples[i].time_fs) << " " << read->samples[i].states;
        return;
    }
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    // Takes every name in the folder, so a leftover temporary is noticed as well as a target.
    // Directory order is unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(StreamingConversion, LongSourcesGoThroughEveryPairOfFormatsExactly) {
    const auto dir = test::fresh_test_dir("convert-stream");
    test::write_file(dir / "source.csv", long_csv());
    const std::pair<const char*, ConversionFormat> formats[] = {
        {"qm", ConversionFormat::NativeRecording}, {"csv", ConversionFormat::Csv}, {"vcd", ConversionFormat::Vcd}};
    // From the table to each format, then from each of those to each format.
    for (const auto& [extension, format] : formats) {
        const auto first = dir / (std::string("first.") + extension);
        auto made = convert_file({dir / "source.csv", "", first, format, std::nullopt, nullptr});
        ASSERT_TRUE(made) << extension << ": " << made.error().text();
        EXPECT_EQ(made->samples, kLongSamples);
        EXPECT_EQ(made->first_fs, 7u);
        // The last sample is number 299,999, at 449,998,500,007 fs. The odd 7 fs would vanish if
        // any step rounded to a coarser unit.
        EXPECT_EQ(made->last_fs, u128{1'500'000} * (kLongSamples - 1) + 7);
        ASSERT_EQ(made->header.warnings.size(), 1u) << "the precision note";
        expect_long(first, std::string("csv to ") + extension);
        for (const auto& [second_extension, second_format] : formats) {
            const std::string what = std::string(extension) + " to " + second_extension;
            const auto second = dir / (std::string(extension) + "-to." + second_extension);
            auto again = convert_file({first, "", second, second_format, std::nullopt, nullptr});
            ASSERT_TRUE(again) << what << ": " << again.error().text();
            expect_long(second, what);
        }
    }
}

TEST(StreamingConversion, ARefusalMidFileLeavesNoTarget) {
    const auto dir = test::fresh_test_dir("convert-stream");
    // Row 250,000 is sample 249,998, so the fault comes only after most of the table has been
    // read.
    test::write_file(dir / "broken.csv", long_csv(250'000));
    // The dump goes back in time after more than a chunk of samples.
    std::string vcd = "$timescale 1 ns $end\n$var wire 1 ! a $end\n$enddefinitions $end\n";
    // The level alternates, so each of the 200,000 timestamps carries a real change. The last is
    // 199,999 ns, or 199,999,000,000 fs, and the #5 appended after the loop falls back to
    // 5,000,000 fs, the two numbers in the expected refusal.
    for (int t = 0; t < 200'000; ++t) vcd += "#" + std::to_string(t) + "\n" + (t % 2 ? "1!\n" : "0!\n");
    vcd += "#5\n1!\n";
    test::write_file(dir / "backwards.vcd", vcd);
    struct Case {
        const char* source;
        const char* target;
        ConversionFormat format;
        std::string refusal;
    };
    const Case cases[] = {
        {"broken.csv", "out.qm", ConversionFormat::NativeRecording,
         "CSV row 250000: Invalid digital state \"H\"; expected 0, 1, X or Z (blank is not Z)"},
        {"broken.csv", "out.vcd", ConversionFormat::Vcd, "CSV row 250000: Invalid digital state \"H\"; expected 0, 1, X or Z (blank is not Z)"},
        {"backwards.vcd", "out.csv", ConversionFormat::Csv, "VCD timestamps must be strictly increasing (199999000000 -> 5000000 fs); duplicate/delta timestamps are unsupported"},
    };
    for (const auto& c : cases) {
        auto made = convert_file({dir / c.source, "", dir / c.target, c.format, std::nullopt, nullptr});
        ASSERT_FALSE(made) << c.target;
        EXPECT_EQ(made.error().text(), c.refusal) << c.target;
        // Comparing the whole listing after each case needs a folder that starts out empty. Only
        // the two sources may remain.
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"backwards.vcd", "broken.csv"})) << c.target << " left a file";
    }
}

// Each piece boundary falls at every place of a table with marks, comments, quotes and both
// line ends.
TEST(StreamingConversion, CsvReadsTheSameWhereverItsTextIsCut) {
    const std::string text =
        "\xEF\xBB\xBF\xEF\xBB\xBF; a comment\r\n;another\n\"time_ns\",\"a \"\"b\"\"\",c\r\n0,1,z\r\n1.5,\"x\",0\n2,0,1";
    auto whole = import_csv_for_conversion(text);
    ASSERT_TRUE(whole) << whole.error().text();
    EXPECT_EQ(whole->signals, (std::vector<std::string>{"a \"b\"", "c"}));
    ASSERT_EQ(whole->samples.size(), 3u);
    // Both ends are included, so one piece can be empty. In between, the cut falls inside a byte
    // order mark, between \r and \n and between the two quotes of a doubled quote, where the
    // reader must remember what it has already seen.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        WaveformSink sink;
        CsvConversionReader reader(sink);
        ASSERT_TRUE(reader.feed(text.substr(0, cut))) << cut;
        ASSERT_TRUE(reader.feed(text.substr(cut))) << cut;
        // The last row has no line end, so it is complete only once end() is called. Taking the
        // sink's table before that could miss the third sample.
        ASSERT_TRUE(reader.end()) << cut;
        const auto pieces = sink.take();
        EXPECT_EQ(pieces.signals, whole->signals) << cut;
        ASSERT_EQ(pieces.samples.size(), whole->samples.size()) << cut;
        for (std::size_t i = 0; i < pieces.samples.size(); ++i) {
            EXPECT_EQ(pieces.samples[i].time_fs, whole->samples[i].time_fs) << cut;
            EXPECT_EQ(pieces.samples[i].states, whole->samples[i].states) << cut;
        }
    }
}

// A character the file's read cuts in two is still one character.
TEST(StreamingConversion, CsvCharacterAcrossTheReadsIsWhole) {
    const auto dir = test::fresh_test_dir("convert-stream");
    // The semicolon and 1,048,574 letters fill offsets 0 to 1,048,574. The two bytes of the é then
    // land at 1,048,575 and 1,048,576, on either side of the 1 MiB boundary.
    std::string text = ";" + std::string((std::size_t{1} << 20) - 2, 'a') + "\xC3\xA9\ntime_us,a\n0,1\n";
    test::write_file(dir / "cut.csv", text);
    auto read = read_conversion_source(dir / "cut.csv", "");
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->samples.size(), 1u);
    // The last 17 bytes are the é, its line end and the two table rows, so this replaces a letter
    // inside the comment. The byte 0xFF never occurs in UTF-8, and the refusal shows that comment
    // text is checked too, with the index counted from the start of the file.
    text[text.size() - 20] = '\xFF';
    test::write_file(dir / "bad.csv", text);
    EXPECT_EQ(read_conversion_source(dir / "bad.csv", "").error().text(),
              "CSV must be UTF-8: invalid utf-8 sequence from index " + std::to_string(text.size() - 20));
}

}  // namespace
}  // namespace qv::convert
