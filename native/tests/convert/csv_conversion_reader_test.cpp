#include "convert/csv_conversion_reader.h"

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

    std::string tall = "time_fs,a\n";
    for (int i = 0; i < 250'001; ++i) tall += "1,0\n";
    EXPECT_EQ(error_of(tall), "CSV exceeds conversion limits");
}

}  // namespace
}  // namespace qv::convert
