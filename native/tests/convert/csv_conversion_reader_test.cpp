#include "convert/csv_conversion_reader.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

namespace qv::convert {
namespace {

std::string error_of(std::string_view text) {
    auto read = import_csv_for_conversion(text);
    return read ? "<ok>" : read.error().text();
}

TEST(CsvConversionReader, ReadsTimesInTheNamedUnitAndQuotedFields) {
    auto read = import_csv_for_conversion("\xEF\xBB\xBFtime_ns,a,\"x\"\"y\",\"multi\nline\"\r\n1.5,1, high ,\"z\"\r\n2,X,low,0\n");
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->signals, (std::vector<std::string>{"a", "x\"y", "multi\nline"}));
    ASSERT_EQ(read->samples.size(), 2u);
    EXPECT_EQ(read->samples[0].time_fs, u128{1'500'000});
    EXPECT_EQ(read->samples[0].states, "11z");
    EXPECT_EQ(read->samples[1].time_fs, u128{2'000'000});
    EXPECT_EQ(read->samples[1].states, "x00");
    EXPECT_TRUE(read->warnings.empty());
    EXPECT_FALSE(read->source_document);
}

TEST(CsvConversionReader, RowsAndLineEnds) {
    // A lone carriage return ends a row; a final line break adds no empty row.
    auto read = import_csv_for_conversion("time_s,a\r1,0\r2,1\n");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->samples.size(), 2u);
    EXPECT_EQ(read->samples[1].time_fs, u128{2'000'000'000'000'000});
    // A header with only the time column gives samples without states; an empty line is then a
    // row of one empty time.
    auto times_only = import_csv_for_conversion("time_fs\n5\n");
    ASSERT_TRUE(times_only);
    EXPECT_EQ(times_only->samples.size(), 1u);
    EXPECT_TRUE(times_only->samples[0].states.empty());
    EXPECT_EQ(error_of("time_fs\n5\n\n6\n"), "Timestamp must be non-negative");
}

TEST(CsvConversionReader, Refusals) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "CSV is empty"},
        {"Time_fs,a\n1,0\n", "CSV first column must explicitly be time_fs, time_ps, time_ns, time_us, time_ms or time_s"},
        {" time_fs,a\n1,0\n", "CSV first column must explicitly be time_fs, time_ps, time_ns, time_us, time_ms or time_s"},
        {"time_fs,a\n1,\n", "CSV row 2: Invalid digital state \"\"; expected 0, 1, X or Z (blank is not Z)"},
        {"time_fs,a\n1,0\n2, H\n", "CSV row 3: Invalid digital state \"H\"; expected 0, 1, X or Z (blank is not Z)"},
        {"time_fs,a,b\n1,0\n", "CSV row 2 has the wrong number of columns"},
        {"time_fs,a\n1,\"0\n\n\"\n2\n", "CSV row 3 has the wrong number of columns"},
        {"time_fs,a\n1,0\n\n2,1\n", "CSV row 3 has the wrong number of columns"},
        {"time_fs,a\n0.1,0\n", "Sub-femtosecond timestamps are not supported; no rounding was applied"},
        {"time_fs,a\"b\n", "Malformed CSV quoting"},
        {"time_fs,\"a\"b\n", "Malformed CSV quoting"},
        {"time_fs,\"a\"\"\n", "Unterminated CSV quoted field"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(error_of(text), error) << text;
}

TEST(CsvConversionReader, TokenizerLimits) {
    std::string wide = "time_fs";
    for (int i = 0; i < 20'001; ++i) wide += ",s";
    EXPECT_EQ(error_of(wide + "\n"), "<ok>") << "the time column and 20,001 more fields pass the tokenizer";
    EXPECT_EQ(error_of(wide + ",s\n"), "CSV exceeds conversion limits");
}


// Rows as "<time in fs> <states>".
std::vector<std::string> csv_rows(const ConvertedWaveform& waveform) {
    std::vector<std::string> rows;
    for (const auto& sample : waveform.samples) rows.push_back(u128_text(sample.time_fs) + " " + sample.states);
    return rows;
}

TEST(CsvConversionReader, ReadsTheTablesSigrokWrites) {
    struct Case {
        std::string_view fixture;
        std::vector<std::string> signals;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // The unit in the header, the names in the channel list comment.
        {"demo-1MHz-units.csv",
         {"D0", "D1", "D2"},
         {"1000000000 100", "2000000000 011", "3000000000 011", "4000000000 011", "5000000000 101", "6000000000 111",
          "7000000000 111", "8000000000 111"}},
        {"demo-5GHz-units.csv", {"D0", "D1"}, {"200000 10", "400000 01", "600000 01", "800000 01"}},
        // "Time" and the names in the header: nanoseconds at 3 MHz, as the rate says.
        {"demo-3MHz-channel-labels.csv",
         {"D0", "D3"},
         {"333000000 10", "666000000 00", "999000000 00", "1332000000 00", "1665000000 10", "1998000000 10"}},
        // Sample numbers at 1 Hz are seconds.
        {"demo-1Hz-samples.csv", {"D0", "D1"}, {"1000000000000000 01", "2000000000000000 01"}},
    };
    for (const auto& c : cases) {
        const auto text = test::read_file(std::filesystem::path(QV_TEST_FIXTURES) / "convert" / "sigrok" / c.fixture);
        ASSERT_FALSE(text.empty()) << c.fixture;
        auto read = import_csv_for_conversion(text);
        ASSERT_TRUE(read) << c.fixture << ": " << read.error().text();
        EXPECT_EQ(read->signals, c.signals) << c.fixture;
        EXPECT_EQ(csv_rows(*read), c.rows) << c.fixture;
    }
    const auto no_time = test::read_file(std::filesystem::path(QV_TEST_FIXTURES) / "convert" / "sigrok" / "demo-no-time-column.csv");
    EXPECT_EQ(error_of(no_time), "CSV has no time column; export it with one (sigrok-cli -O csv:time=true)");
}

TEST(CsvConversionReader, SigrokCommentsAndRates) {
    // Comment lines end with either line break; at 1 kHz a "Time" column counts milliseconds.
    auto read = import_csv_for_conversion("; Channels (1/8): clk\r\n; Samplerate: 1 kHz\r\nTime,clk\r\n1,1\r\n2,0\r\n");
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->signals, std::vector<std::string>{"clk"});
    EXPECT_EQ(csv_rows(*read), (std::vector<std::string>{"1000000000000 1", "2000000000000 0"}));
    // A channel list of another length leaves the header's names.
    auto mismatched = import_csv_for_conversion("; Channels (2/8): a, b\nmicroseconds,logic\n1,1\n");
    ASSERT_TRUE(mismatched);
    EXPECT_EQ(mismatched->signals, std::vector<std::string>{"logic"});

    const std::pair<std::string_view, std::string_view> cases[] = {
        {"samples,a\n1,0\n", "CSV times are counted in samples, but the file gives no sample rate"},
        {"; Samplerate: fast\nTime,a\n1,0\n", "CSV times are counted in samples, but the file gives no sample rate"},
        {"; Samplerate: 0 Hz\nsamples,a\n1,0\n", "CSV times are counted in samples, but the file gives no sample rate"},
        // A third of a second is no whole number of femtoseconds.
        {"; Samplerate: 3 Hz\nsamples,a\n1,0\n", "Sub-femtosecond timestamps are not supported; no rounding was applied"},
        // Without the comments, a header of channels is the plain table's refusal.
        {"logic,logic\n1,0\n", "CSV first column must explicitly be time_fs, time_ps, time_ns, time_us, time_ms or time_s"},
        // Comments come only before the header.
        {"time_fs,a\n; note\n", "CSV row 2 has the wrong number of columns"},
        {"; only a comment\n", "CSV is empty"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(error_of(text), error) << text;
}

}  // namespace
}  // namespace qv::convert
