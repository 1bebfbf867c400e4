/*
 * Pins down the small rules that conversions share: reading a decimal timestamp into femtoseconds,
 * reading a digital state, choosing a format from a path, validating a finished table and adding
 * the precision note. Most tests are tables of inputs and exact results, with the error texts
 * compared word for word. The table checks start from one valid two-signal waveform and change it,
 * so each refusal can be traced to a single edit.
 */
#include "convert/conversion_rules.h"

#include <gtest/gtest.h>

namespace qv::convert {
namespace {

// Folds value and error into one string, so accepted and refused inputs can share a table with a
// single expected column.
std::string outcome(const Converted<u128>& result) { return result ? u128_text(*result) : "error: " + result.error().text(); }

TEST(DecimalTimestamp, ExactValuesAndEveryRefusal) {
    struct Case {
        const char* text;
        // The value of one unit in femtoseconds. It decides whether a fraction is exact: 0.5 of a
        // 1,000 fs unit is 500, but 0.5 of a 1 fs unit is refused, not rounded.
        u128 fs_per_unit;
        std::string expected;
    };
    const std::string sub_fs = "error: Sub-femtosecond timestamps are not supported; no rounding was applied";
    // The large cases sit around the u128 maximum, about 3.4e38. 1e38 fits, 4e38 overflows, and
    // 3e38 fits as digits but overflows once multiplied by 10 fs per unit. The exponent has its
    // own limit: 1e39 is past it, and so is 1.0e-38, where the digit after the point brings the
    // effective exponent to -39. Outer blanks are dropped, and -0 is refused for its sign although
    // its value is zero.
    const Case cases[] = {
        {" 42\t", 1, "42"},
        {"0.000", 1, "0"},
        {"-0", 1, "error: Timestamp must be non-negative"},
        {"", 1, "error: Timestamp must be non-negative"},
        {"0.5", 1, sub_fs},
        {"0.5", 1000, "500"},
        {"1.5", 1'000'000, "1500000"},
        {"1.25e3", 1000, "1250000"},
        {"1E3", 1, "1000"},
        {"1e+3", 1, "1000"},
        {"1e-3", 1'000'000, "1000"},
        {"1e", 1, "error: Invalid time exponent: cannot parse integer from empty string"},
        {"1e2.5", 1, "error: Invalid time exponent: invalid digit found in string"},
        {"1e99999999999", 1, "error: Invalid time exponent: number too large to fit in target type"},
        {"1e-99999999999", 1, "error: Invalid time exponent: number too small to fit in target type"},
        {"1e38", 1, "100000000000000000000000000000000000000"},
        {"1e39", 1, "error: Timestamp exponent is out of range"},
        {"4e38", 1, "error: Timestamp overflow"},
        {"1.0e-38", 1, "error: Timestamp exponent is out of range"},
        {"1", 1'000'000'000'000'000, "1000000000000000"},
        {"+5", 1, "error: Invalid decimal timestamp"},
        {"5.", 1, "error: Invalid decimal timestamp"},
        {".5", 1, "error: Invalid decimal timestamp"},
        {"1,5", 1, "error: Invalid decimal timestamp"},
        {"1.2.3", 1, "error: Invalid decimal timestamp"},
        {"1234567890123456789012345678901234567890", 1, "error: Timestamp is too large: number too large to fit in target type"},
        {"300000000000000000000000000000000000000", 10, "error: Timestamp overflow"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(parse_decimal_timestamp_fs(c.text, c.fs_per_unit)), c.expected) << c.text;
}

// Unlike timestamps, states keep their blanks, so " 1" is refused. An empty cell is refused too
// and is not read as Z.
TEST(DigitalState, WordsAndCaseFoldButNothingIsTrimmed) {
    const std::pair<const char*, char> accepted[] = {{"0", '0'}, {"LOW", '0'}, {"false", '0'}, {"HIGH", '1'}, {"True", '1'},
                                                     {"1", '1'}, {"X", 'x'}, {"Unknown", 'x'}, {"Z", 'z'}};
    for (const auto& [text, state] : accepted) EXPECT_EQ(*parse_digital_state(text), state) << text;
    EXPECT_EQ(parse_digital_state("hi-z").error().text(), "Invalid digital state \"hi-z\"; expected 0, 1, X or Z (blank is not Z)");
    EXPECT_EQ(parse_digital_state(" 1").error().text(), "Invalid digital state \" 1\"; expected 0, 1, X or Z (blank is not Z)");
    EXPECT_EQ(parse_digital_state("").error().text(), "Invalid digital state \"\"; expected 0, 1, X or Z (blank is not Z)");
    // The message quotes the input with its quote mark and line break escaped, so odd cell text
    // stays on one line.
    EXPECT_EQ(parse_digital_state("a\"\n").error().text(),
              "Invalid digital state \"a\\\"\\n\"; expected 0, 1, X or Z (blank is not Z)");
}

TEST(ConversionFormat, ComesFromTheLastExtensionInAnyCase) {
    EXPECT_EQ(*conversion_format_from_path("dir/trace.QMWAVE"), ConversionFormat::NativeRecording);
    EXPECT_EQ(*conversion_format_from_path("trace.qm"), ConversionFormat::NativeRecording);
    EXPECT_EQ(*conversion_format_from_path("a.b.Csv"), ConversionFormat::Csv);
    EXPECT_EQ(*conversion_format_from_path("trace.Vcd"), ConversionFormat::Vcd);
    // A name that is only ".qm" has no extension, "trace.qm.bak" is judged by its last one, and an
    // extension that is not valid UTF-8 gets the same plain refusal.
    for (const char* refused : {".qm", "trace", "trace.", "trace.qm.bak", "dir/..", "dir/", "trace.\xFF"})
        EXPECT_EQ(conversion_format_from_path(refused).error().text(), "Choose a .qm, .qmwave, .csv or .vcd file") << refused;
}

// Each states string holds one character per signal, so "01" means a is 0 and b is 1. The two rows
// use all four states, and their times are exactly 1 and 2 µs, which the precision test relies on.
ConvertedWaveform two_signals() {
    ConvertedWaveform waveform;
    waveform.signals = {"a", "b"};
    waveform.samples = {{1'000'000'000, "01"}, {2'000'000'000, "xz"}};
    return waveform;
}

TEST(ConversionValidation, ReportsTheFirstBrokenLimit) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*change)(ConvertedWaveform&);
        const char* error;
    };
    // An edit can break more than one rule: with no signals left, the samples are also too wide,
    // yet the signal count is what gets reported. Upper-case X is refused here although
    // parse_digital_state accepts it, because a finished table must already hold the folded
    // lower-case form.
    const Case cases[] = {
        {"no signals", [](ConvertedWaveform& w) { w.signals.clear(); }, "Expected 1..20,000 signals"},
        {"no samples", [](ConvertedWaveform& w) { w.samples.clear(); }, "Expected at least 1 sample"},
        {"empty name", [](ConvertedWaveform& w) { w.signals[1].clear(); }, "Invalid or oversized signal name"},
        {"NUL in name", [](ConvertedWaveform& w) { w.signals[1] = std::string("b\0c", 3); }, "Invalid or oversized signal name"},
        {"long name", [](ConvertedWaveform& w) { w.signals[1] = std::string(4097, 'n'); }, "Invalid or oversized signal name"},
        {"duplicate", [](ConvertedWaveform& w) { w.signals[1] = "a"; }, "Duplicate signal name: a"},
        {"narrow sample", [](ConvertedWaveform& w) { w.samples[1].states = "0"; }, "Sample width does not match signal count"},
        {"upper-case X", [](ConvertedWaveform& w) { w.samples[1].states = "X0"; }, "Invalid digital state"},
        {"same time", [](ConvertedWaveform& w) { w.samples[1].time_fs = w.samples[0].time_fs; },
         "Timestamps must be strictly increasing; duplicate-time events cannot be represented without ambiguity"},
    };
    // The untouched table must pass first, otherwise the refusals below would not show that the
    // edits caused them.
    EXPECT_TRUE(validate_conversion_matrix(two_signals()));
    for (const auto& c : cases) {
        auto waveform = two_signals();
        c.change(waveform);
        const auto result = validate_conversion_matrix(waveform);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().text(), c.error) << c.what;
    }
}

TEST(PrecisionNote, AddedOnceOnlyForSubMicrosecondTimes) {
    auto whole = two_signals();
    converter_precision_note(whole);
    EXPECT_TRUE(whole.warnings.empty());

    auto fine = two_signals();
    // 1,500 and 2,500 fs are not whole microseconds (1,000,000,000 fs). Both samples are too fine,
    // yet only one note is expected.
    fine.samples = {{1'500, "01"}, {2'500, "10"}};
    converter_precision_note(fine);
    ASSERT_EQ(fine.warnings.size(), 1u);
    EXPECT_EQ(fine.warnings[0], kPrecisionNote);
}

}  // namespace
}  // namespace qv::convert
