/*
 * Parses VCD text held in memory and checks the declarations, samples and levels, or the exact
 * refusal message. Some tests pass the parsed dump on to build_vcd_waveform and check the device
 * and pins made from it; the file tests go through load_recording_file instead, which adds the
 * size limits and progress. Throughout, levels are numbers: 0 low, 1 high, 2 high impedance, 3
 * unknown. A sample holds one level per declared pin, in declaration order, as they stand when its
 * timestamp ends. The large tests compute their expected rows independently of the reader.
 */
#include "formats/vcd/vcd_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/export_columns.h"
#include "formats/vcd/vcd_writer.h"
#include "formats/waveform_loader.h"
#include "support/recording_test_support.h"

namespace qv::formats {
namespace {

// Puts the end of the definitions between header and data, so a test states only the part it is
// about. The default header declares one scalar, identifier "!" and name q.
std::string vcd(std::string data, std::string header = "$var wire 1 ! q $end\n") {
    return header + "$enddefinitions $end\n" + data;
}

// Success gives "<ok>", which equals no refusal text, so a dump accepted by mistake fails the
// comparison and error() is not called on a good result.
std::string parse_error(const std::string& text) {
    auto r = vcd::parse_vcd_text(text);
    return r.ok() ? std::string("<ok>") : r.error().message();
}

// The femtoseconds of one tick, read back as the microseconds of a billion ticks.
std::string timescale_of(const std::string& directive, std::uint64_t& fs) {
    // A microsecond is a billion femtoseconds, so a billion ticks cancel the factor: at 1 ns a
    // tick is 1,000,000 fs, the stamp lies at one second, and time_us reads 1,000,000. The
    // directive comes before the variable, and the lone timestamp is stored at the end of the
    // text.
    auto r = vcd::parse_vcd_text(vcd("#1000000000\n", directive + "\n$var wire 1 ! q $end\n"));
    if (!r.ok()) return r.error().message();
    // Written only on success; after a refusal the caller's value stays as it was and the returned
    // message tells the two apart.
    fs = r->samples.back().time_us;
    return "";
}

TEST(VcdTimescale, AcceptedAndRefusedForms) {
    struct Case {
        const char* directive;
        std::uint64_t fs;
        const char* error;
    };
    // A null error marks an accepted form. With 100 s the stamp lies at 10^26 fs, past 64 bits,
    // while the result of 10^17 microseconds fits, so the conversion must not go through a 64-bit
    // femtosecond count. A leading zero is allowed in the multiplier, and the unit's case does not
    // matter.
    const Case cases[] = {
        {"$timescale 1ns $end", 1'000'000, nullptr},
        {"$timescale 1 ns $end", 1'000'000, nullptr},
        {"$timescale\n  1ns\n$end", 1'000'000, nullptr},
        {"$timescale 100 PS $end", 100'000, nullptr},
        {"$timescale 010us $end", 10'000'000'000ULL, nullptr},
        {"$timescale 100 s $end", 100'000'000'000'000'000ULL, nullptr},
        {"$timescale 1 s $end $timescale 1 ns $end", 1'000'000, nullptr},  // the later one counts
        {"", 1'000'000'000, nullptr},                                       // none: microseconds
        {"$timescale $end", 0, "VCD timescale is missing a unit"},
        {"$timescale 10 $end", 0, "VCD timescale is missing a unit"},
        {"$timescale 1000 ns $end", 0, "VCD timescale multiplier must be 1, 10, or 100"},
        {"$timescale 1 sec $end", 0, "VCD timescale unit is not supported"},
        {"$timescale 1 \xC2\xB5s $end", 0, "VCD timescale unit is not supported"},
        {"$timescale ns $end", 0, "VCD timescale is invalid"},
        {"$timescale 99999999999999999999ns $end", 0, "VCD timescale is invalid"},
    };
    for (const auto& c : cases) {
        std::uint64_t fs = 0;
        EXPECT_EQ(timescale_of(c.directive, fs), c.error ? c.error : "") << c.directive;
        // A refused directive yields no tick length, so there is nothing further to compare.
        if (!c.error) {
            EXPECT_EQ(fs, c.fs) << c.directive;
        }
    }
}

TEST(VcdVar, DeclarationsAndCells) {
    // The data holds one valid timestamp, since a dump without any is refused; what remains to
    // fail is the declaration under test.
    auto declared = [](const std::string& line) { return vcd::parse_vcd_text(vcd("#0\n", line + "\n")); };
    auto ok = declared("$var wire 1 ! data [0] $end");
    ASSERT_TRUE(ok.ok()) << ok.error().message();
    EXPECT_EQ(ok->declarations[0].reference, "data[0]");  // a one-bit range
    // The identifier "!" does not have the form v plus a number, so no boundary cell is derived
    // from it.
    EXPECT_FALSE(ok->declarations[0].bsr_cell);
    // A vector may be declared without a range, and the scope directives need not balance: one
    // closes a scope that was not opened, and another is left open.
    for (const char* line : {"$var reg 1 ! q $end", "$var integer 1 ! q $end", "$var wire 8 # data $end",
                             "$upscope $end $var wire 1 ! q $end $scope module open $end"})
        EXPECT_TRUE(declared(line).ok()) << line;
    struct Refused {
        std::string line;
        const char* error;
    };
    // The long names sit one character past their limits of 128 and 512. The range [7:0] is
    // refused because it spans eight bits while the width says 4. A real variable is skipped
    // rather than refused, so alone it leaves the dump without signals.
    const Refused refused[] = {
        {"$var wire 1 ! $end", "VCD contains an invalid $var declaration"},
        {"$var wire 0 ! q $end", "VCD contains an invalid $var declaration"},
        {"$var wire one ! q $end", "VCD contains an invalid $var declaration"},
        {"$var wire 4 ! q [7:0] $end", "VCD contains an invalid $var declaration"},
        {"$var wire 1 " + std::string(129, 'a') + " q $end", "VCD scalar identifier is invalid"},
        {"$var wire 1 ! " + std::string(513, 'q') + " $end", "VCD scalar reference is invalid"},
        {"$var wire 20001 ! q $end", "VCD contains more than 20,000 scalar signals"},
        {"$var real 64 ! q $end", "VCD contains no scalar signals"},
    };
    for (const auto& c : refused) EXPECT_EQ(parse_error(vcd("#0\n", c.line + "\n")), c.error) << c.line;
    // Both names at their largest accepted length, the counterpart of the two refusals above.
    EXPECT_TRUE(declared("$var wire 1 " + std::string(128, 'a') + " " + std::string(512, 'q') + " $end").ok());
    struct Cell {
        const char* id;
        std::optional<std::uint32_t> cell;
    };
    // The cell is the number after a lower-case v and must fit 32 bits, with a plus sign allowed.
    // An identifier outside that form is still a valid identifier: the declaration is accepted and
    // just has no cell.
    for (const Cell c : {Cell{"v7", 7}, Cell{"v+12", 12}, Cell{"v", std::nullopt}, Cell{"V12", std::nullopt},
                         Cell{"v-1", std::nullopt}, Cell{"v4294967296", std::nullopt}, Cell{"v4294967295", 4294967295u}}) {
        auto d = declared(std::string("$var wire 1 ") + c.id + " q $end");
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(d->declarations[0].bsr_cell, c.cell) << c.id;
    }
}

TEST(VcdParse, RefusalsWithTheirExactTexts) {
    struct Case {
        std::string text;
        const char* error;
    };
    // An unclosed $var takes in the text after it, so the end of the definitions is not found. At
    // one second per tick, 18446744073709 ticks still fit in 64 bits of microseconds and one more
    // does not, so the second stamp is the one refused. The 0xFF byte is not valid UTF-8, which
    // refuses the text as unreadable rather than as a bad value.
    const Case cases[] = {
        {"$var wire 1 ! q $end\n", "VCD is missing $enddefinitions"},
        {"$date\n$end\n", "VCD is missing $enddefinitions"},
        {"$var wire 1 ! q\n", "VCD is missing $enddefinitions"},
        {"$enddefinitions $end\n#0\n", "VCD contains no scalar signals"},
        {vcd(""), "VCD contains no timestamped samples"},
        {vcd("1!\n"), "VCD contains no timestamped samples"},
        {vcd("#5\n#3\n"), "VCD timestamps are not monotonic"},
        {vcd("#-1\n"), "VCD timestamp is not a non-negative integer"},
        {vcd("#\n"), "VCD timestamp is not a non-negative integer"},
        {vcd("# 5\n"), "VCD timestamp is not a non-negative integer"},
        {vcd("#1.5\n"), "VCD timestamp is not a non-negative integer"},
        {vcd("#99999999999999999999\n"), "VCD timestamp is too large"},
        {vcd("#" + std::string(60, '9') + "\n"), "VCD timestamp is too large"},
        {vcd("#0\n1?\n"), "VCD value references an unknown identifier"},
        {vcd("#0\nb1010 !\n"), "VCD cannot be loaded: Invalid VCD binary value"},
        {vcd("#0\nr0.5 !\n"), "VCD cannot be loaded: Unsupported VCD value r0.5"},
        {vcd("#0\n", "$timescale 1 s $end\n$var wire 1 ! q $end\n") + "#18446744073709\n#18446744073710\n",
         "VCD timestamp is too large"},
        {vcd("#0\n1\xFF!\n"), "Unable to read VCD data"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

TEST(VcdParse, SamplesTimesAndSkippedLines) {
    // The text mixes CRLF and LF line ends, closes one scope too many and puts a value before the
    // first timestamp, none of which may refuse the dump. Each of the four timestamps gives a
    // sample, changed levels or not.
    auto r = vcd::parse_vcd_text(
        "$scope module a $end\n$upscope $end\n$upscope $end\n$var wire 1 ! q $end\r\n$var wire 1 # r $end\n"
        "$enddefinitions $end\r\n1!\r\n#0\r\n$dumpvars $end\n#5\n0!\n#5\n#+7\n");
    ASSERT_TRUE(r.ok()) << r.error().message();
    ASSERT_EQ(r->samples.size(), 4u);
    EXPECT_EQ(r->samples[3].time_us, 7u);  // #+7 is timestamp 7
    // The second variable was not set anywhere in the dump, so it stays at 3, unknown, in every
    // row.
    EXPECT_EQ(r->samples[0].levels, (std::vector<std::uint8_t>{1, 3}));  // set before the first timestamp
    EXPECT_EQ(r->samples[1].levels, (std::vector<std::uint8_t>{0, 3}));
    EXPECT_EQ(r->samples[1].time_us, 5u);
    EXPECT_EQ(r->samples[2].time_us, 5u);  // equal timestamps both stay
    // The index counts stored samples from 0, so two samples that share a time still differ in it.
    EXPECT_EQ(r->samples[2].index, 2u);
    // Values before a later first timestamp are its starting levels, not a sample at 0.
    r = vcd::parse_vcd_text(vcd("1!\n#4\n"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->samples.size(), 1u);
    EXPECT_EQ(r->samples[0].time_us, 4u);
    EXPECT_EQ(r->samples[0].levels, (std::vector<std::uint8_t>{1}));
    // The pending timestamp at the end of the file is stored too.
    r = vcd::parse_vcd_text(vcd("#0\n1!\n#7\n"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->samples.back().time_us, 7u);
    // 1 ns ticks round to the nearest microsecond, halves up.
    r = vcd::parse_vcd_text(vcd("#499\n#1499\n#1500\n", "$timescale 1ns $end\n$var wire 1 ! q $end\n"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->samples[0].time_us, 0u);
    EXPECT_EQ(r->samples[1].time_us, 1u);
    EXPECT_EQ(r->samples[2].time_us, 2u);
    // One second per tick: the largest tick count that still fits is accepted.
    r = vcd::parse_vcd_text(vcd("#18446744073709\n", "$timescale 1 s $end\n$var wire 1 ! q $end\n"));
    // The stamp converts to 18,446,744,073,709,000,000 microseconds, just under the 64-bit maximum
    // of 18,446,744,073,709,551,615. The refusal table above holds the next tick.
    ASSERT_TRUE(r.ok());
    // No timescale: ticks are microseconds, and the largest tick count converts.
    r = vcd::parse_vcd_text(vcd("#1500\n#18446744073709551615\n"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->samples[0].time_us, 1500u);
    // In femtoseconds this stamp would be a billion times larger than 64 bits can hold, so an
    // exact result shows that nothing wrapped on the way.
    EXPECT_EQ(r->samples[1].time_us, UINT64_MAX);
}

// A simulator's dump, which the window refused while it read only scalars declared on one line:
// vectors become one pin per bit, aliases each a pin, real variables are left out.
TEST(VcdParse, SimulatorDumpsWithVectorsAliasesAndRealVariables) {
    auto r = vcd::parse_vcd_text(
        "$date\n  today\n$end\n$timescale\n  1ns\n$end\n$scope module tb $end\n"
        "$var reg 4 ! count [3:0] $end\n$var wire 1 \" clk $end\n$var real 64 # level $end\n"
        "$scope module dut $end\n$var wire\n  1 \" clk\n$end\n$upscope $end\n$upscope $end\n$enddefinitions $end\n"
        "#0\n$dumpvars\nbx !\n0\"\nr0.5 #\n$end\n#1000\nb101 !\n1\"\n#2000\nbz !\nr1 #\n");
    ASSERT_TRUE(r.ok()) << r.error().message();
    std::vector<std::string> references, identifiers;
    for (const auto& d : r->declarations) {
        references.push_back(d.reference);
        identifiers.push_back(d.identifier);
    }
    // A vector is split from its highest bit down, so count[3] comes first, and the second
    // declaration of clk keeps a pin of its own.
    EXPECT_EQ(references, (std::vector<std::string>{"count[3]", "count[2]", "count[1]", "count[0]", "clk", "clk"}));
    // Each bit takes the vector's identifier with its index, and the repeated identifier gets the
    // suffix ~2, which keeps the identifiers of all pins distinct.
    EXPECT_EQ(identifiers, (std::vector<std::string>{"![3]", "![2]", "![1]", "![0]", "\"", "\"~2"}));
    ASSERT_EQ(r->samples.size(), 3u);
    // A value shorter than its vector is extended to the left: a lone x fills all four bits here,
    // as a lone z does in the third sample. One change of the shared identifier sets both clk
    // pins.
    EXPECT_EQ(r->samples[0].levels, (std::vector<std::uint8_t>{3, 3, 3, 3, 0, 0}));
    // The leading bit of b101 is a digit, so the missing fourth bit is filled with 0 and the count
    // reads 0101.
    EXPECT_EQ(r->samples[1].levels, (std::vector<std::uint8_t>{0, 1, 0, 1, 1, 1}));
    EXPECT_EQ(r->samples[1].time_us, 1u);
    // The change at this timestamp touches the vector and the skipped real variable only, so both
    // clk pins carry over their high level.
    EXPECT_EQ(r->samples[2].levels, (std::vector<std::uint8_t>{2, 2, 2, 2, 1, 1}));
    const auto w = vcd::build_vcd_waveform(std::move(r.value()), "tb.vcd");
    EXPECT_EQ(w.device.pins[4].name, "clk [\"]");
    // The pin id is built from the suffixed identifier, not the one in the text; otherwise the two
    // clk pins would share an id.
    EXPECT_EQ(w.device.pins[5].id, "vcd-\"~2");
}

// Value changes resolve the same identifier whatever white space surrounds it (ASCII or
// Unicode), and identifiers that are not ASCII are found too.
TEST(VcdParse, ValueChangesAcrossWhiteSpaceAndIdentifierSpellings) {
    // The identifiers are chosen to be confused: "!" is a prefix of "!!", and the third is a
    // two-byte UTF-8 character.
    const std::string header = "$var wire 1 ! a $end\n$var wire 1 !! b $end\n$var wire 1 \xC3\xA9 c $end\n";
    struct Case {
        const char* what;
        std::string data;
        std::vector<std::uint8_t> levels;
    };
    // The literals are split after some escapes because a C++ hex escape takes every hex digit
    // that follows it: joined, \x0C and the 0 of the value would become one character. In the
    // third case the third variable is left unset and stays at 3.
    const Case cases[] = {
        {"plain", "1!\n0!!\nz\xC3\xA9\n", {1, 0, 2}},
        {"tabs, vertical tab, form feed and CR around the line", "\t1!\x0B\n\x0C" "0!! \r\n  Z\xC3\xA9\t\n", {1, 0, 2}},
        {"no-break and ideographic spaces", "\xC2\xA0" "1!\xC2\xA0\n0!!\xE3\x80\x80", {1, 0, 3}},
        {"upper-case X, the last change at a timestamp winning", "1!\nX!\n", {3, 3, 3}},
    };
    for (const Case& c : cases) {
        auto r = vcd::parse_vcd_text(vcd("#0\n" + c.data, header));
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().message();
        EXPECT_EQ(r->samples.back().levels, c.levels) << c.what;
    }
    // An identifier is matched whole: neither a prefix nor a longer spelling of a declared one.
    EXPECT_EQ(parse_error(vcd("#0\n1!!!\n", header)), "VCD value references an unknown identifier");
    // White space between level and identifier breaks a scalar change: the line is read as the
    // bare value "1", and the refusal quotes just that.
    EXPECT_EQ(parse_error(vcd("#0\n1 !\n", header)), "VCD cannot be loaded: Unsupported VCD value 1");
    // A lead byte without its continuation, and the lone 0x85 on the next line, are invalid UTF-8.
    // The dump is refused as unreadable before the identifier matters.
    EXPECT_EQ(parse_error(vcd("#0\n1\xC3\n", header)), "Unable to read VCD data");
    EXPECT_EQ(parse_error(vcd("#0\n1\x85!\n", header)), "Unable to read VCD data");
}

// Many variables, each set at its own timestamp: every change lands on its own pin.
TEST(VcdParse, ManyIdentifiersEachFindTheirPin) {
    constexpr std::size_t kVars = 3000;
    std::string header;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < kVars; ++i) {
        // Short printable spellings as simulators write them, plus the longer vN form.
        std::string id = i % 2 ? "v" + std::to_string(i) : std::string(1, static_cast<char>('!' + i % 94)) +
                                                                std::string(1, static_cast<char>('!' + i / 94));
        // The identifiers must be distinct for the test to hold. Even numbers use two characters,
        // the remainder and the quotient by 94, so 0 gives "!!". The letter v would need remainder
        // 85, which an even number cannot have as 94 is even, so the two forms do not collide.
        ids.push_back(id);
        header += "$var wire 1 " + id + " s" + std::to_string(i) + " $end\n";
    }
    std::string data;
    // Variable i goes high at timestamp i and stays there, so row i must have exactly its first i
    // + 1 pins high and the rest unknown.
    for (std::size_t i = 0; i < kVars; ++i) data += "#" + std::to_string(i) + "\n1" + ids[i] + "\n";
    auto r = vcd::parse_vcd_text(vcd(data, header));
    ASSERT_TRUE(r.ok()) << r.error().message();
    ASSERT_EQ(r->samples.size(), kVars);
    // Checking each row in full would cost about nine million comparisons, so only every 97th is
    // looked at. The step is odd, so the rows visited alternate between the two identifier forms.
    for (std::size_t i = 0; i < kVars; i += 97) {
        const auto& levels = r->samples[i].levels;
        ASSERT_EQ(levels.size(), kVars);
        EXPECT_EQ(levels[i], model::kLevelHigh) << ids[i];
        if (i + 1 < kVars) {
            EXPECT_EQ(levels[i + 1], model::kLevelUnknown) << ids[i + 1];
        }
        // The total catches a change that landed on a wrong pin, which the two single checks above
        // could miss.
        EXPECT_EQ(std::count(levels.begin(), levels.end(), model::kLevelHigh), static_cast<long>(i + 1)) << ids[i];
    }
}

// The rows a dump builds are bounded by its text: the program's own export of a 43-second
// capture at 1 ms (298 pins with drives: 596 columns) reads back whole, while a dump that claims
// far more rows than its text carries (2,000 variables, bare timestamps) is refused.
TEST(VcdBudget, OwnLongExportFitsAndBareTimestampsDoNot) {
    // This capture comes to 43,000 rows of 596 levels, about 25.6 million, and must fit the
    // budget. The refused dump further down asks for 80,000 rows of 2,000, or 160 million.
    constexpr std::size_t kPins = 298;
    constexpr std::uint64_t kSamples = 43'000;
    std::vector<model::Pin> pins;
    for (std::size_t p = 0; p < kPins; ++p) pins.push_back(test::make_pin("P" + std::to_string(p), "SIG" + std::to_string(p)));
    const auto device = test::make_device(pins);
    std::vector<model::HistorySample> samples(kSamples);
    for (std::uint64_t k = 0; k < kSamples; ++k) {
        auto& s = samples[k];
        s.levels.resize(kPins);
        s.drives.resize(kPins);
        for (std::size_t p = 0; p < kPins; ++p) {
            // Each pin follows one bit of the sample number: pin 0 changes at every sample, pin 11
            // only every 2,048. The drives use bits 3 to 11, and every third pin is not driven, so
            // a shift in rows or a mix-up of neighbouring columns shows in the comparison.
            s.levels[p] = static_cast<std::uint8_t>((k >> (p % 12)) & 1);
            s.drives[p] = p % 3 == 0 ? model::kLevelZ : static_cast<std::uint8_t>((k >> (p % 9 + 3)) & 1);
        }
        s.index = k;
        // The capture starts at 5,000 microseconds on purpose: the export counts from its first
        // sample, so the times read back below start at 0.
        s.time_us = 5'000 + k * 1'000;
    }
    const auto columns = export_column_list(device.pins, samples);
    // A pin with drive data takes two columns, one for its level and one for its drive.
    ASSERT_EQ(columns.size(), 2 * kPins);
    const auto text = vcd::build_vcd_export(columns, samples);
    ASSERT_TRUE(text.ok());
    auto back = vcd::parse_vcd_text(*text);
    ASSERT_TRUE(back.ok()) << back.error().message();
    ASSERT_EQ(back->samples.size(), kSamples);
    for (std::uint64_t k = 0; k < kSamples; ++k) {
        const auto& row = back->samples[k];
        // ASSERT rather than EXPECT, because a single slip in this loop could otherwise print
        // millions of failures.
        ASSERT_EQ(row.time_us, k * 1'000);
        ASSERT_EQ(row.index, k);
        ASSERT_EQ(row.levels.size(), columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c)
            ASSERT_EQ(row.levels[c], export_column_level(columns[c], samples[k])) << "sample " << k << " column " << c;
    }
    const auto waveform = vcd::build_vcd_waveform(std::move(back.value()), "own.vcd");
    EXPECT_EQ(model::row_count(waveform), kSamples);
    EXPECT_TRUE(waveform.device.pins[0].visible);  // toggles

    std::string header;
    // Two thousand variables are well under the limit of 20,000, so the declarations pass and only
    // the budget can refuse this dump.
    for (std::size_t i = 0; i < 2'000; ++i) header += "$var wire 1 v" + std::to_string(i) + " s" + std::to_string(i) + " $end\n";
    std::string data;
    // Each line is at most seven bytes but asks for a full row of 2,000 levels: roughly 550 kB of
    // text for 160 million levels.
    for (std::uint64_t t = 0; t < 80'000; ++t) data += "#" + std::to_string(t) + "\n";
    EXPECT_EQ(parse_error(vcd(data, header)), "VCD exceeds the bounded in-memory import budget");
}

// A dump long enough to arrive in many chunks: each row holds the levels every change before it
// left, and a change overwritten before its timestamp ends is never seen as a level of the samples.
TEST(VcdParse, LargeDumpRowsMatchASequentialReplay) {
    constexpr std::size_t kVars = 40;
    std::string header;
    for (std::size_t i = 0; i < kVars; ++i) header += "$var wire 1 v" + std::to_string(i) + " s" + std::to_string(i) + " $end\n";
    // v0 is set once, before the first timestamp, and not again, so its high level must carry
    // through all the rows.
    std::string data = "1v0\n";
    std::vector<std::uint8_t> levels(kVars, model::kLevelUnknown);
    levels[0] = 1;
    std::vector<std::vector<std::uint8_t>> expected;
    constexpr std::uint64_t kStamps = 200'000;
    for (std::uint64_t t = 0; t < kStamps; ++t) {
        data += "#" + std::to_string(t) + "\n";
        // The product is reduced modulo 37 before 1 is added, so v runs from 1 to 37 and leaves
        // v0, v38 and v39 alone. As 7 and 37 share no factor, any 37 timestamps in a row touch
        // each of those variables once.
        const std::size_t v = 1 + t * 7 % (kVars - 3);  // v38 changes only at 5, v39 never
        // v38 goes high for a moment only, inside one timestamp, and ends low.
        if (t == 5) data += "1v38\n";
        // Every third timestamp writes z, and the two after it write 0 or 1 by turns: 0 gives z, 1
        // and 2 give 0, 3 gives z, 4 and 5 give 1.
        const char level = t % 3 == 0 ? 'z' : (t / 3) % 2 ? '1' : '0';
        data += std::string(1, level) + "v" + std::to_string(v) + "\n";
        levels[v] = level == 'z' ? model::kLevelZ : static_cast<std::uint8_t>(level - '0');
        if (t == 5) {
            data += "0v38\n";
            levels[38] = 0;
        }
        // The copy is taken after all changes of the timestamp, matching the rule that a sample
        // shows the levels left at its end. The momentary high of v38 is therefore not in any
        // expected row.
        expected.push_back(levels);
    }
    auto r = vcd::parse_vcd_text(vcd(data, header));
    ASSERT_TRUE(r.ok()) << r.error().message();
    ASSERT_EQ(r->samples.size(), kStamps);
    for (std::uint64_t t = 0; t < kStamps; ++t) ASSERT_EQ(r->samples[t].levels, expected[t]) << "timestamp " << t;
    // levels_seen is a bit set per pin: bit 0 for low and bit 1 for high, so a pin that was only
    // high reads 2 and one that was only low reads 1. Unknown sets no bit, which is why v39 reads
    // 0 though it has a level in every row.
    EXPECT_EQ(r->levels_seen[0], 2);   // high from before the first timestamp
    EXPECT_EQ(r->levels_seen[38], 1);  // low only: its high was overwritten
    EXPECT_EQ(r->levels_seen[39], 0);  // never set
}

TEST(VcdWaveform, PinsNamesVisibilityAndDevice) {
    auto dump = vcd::parse_vcd_text(
        "$var wire 1 ! clk $end\n$var wire 1 # clk $end\n$var wire 1 v7 CTL $end\n$enddefinitions $end\n"
        "#0\n1!\n0#\n#5\n0!\n");
    ASSERT_TRUE(dump.ok());
    // A dump put together without the levels noted while reading gives the same pins.
    vcd::VcdDump bare = dump.value();
    // With the notes gone, the levels a pin went through can only come from the samples
    // themselves, and the resulting pins must not differ.
    bare.levels_seen.clear();
    const auto rebuilt = vcd::build_vcd_waveform(std::move(bare), "trace.VCD");
    const auto w = vcd::build_vcd_waveform(std::move(dump.value()), "trace.VCD");
    EXPECT_EQ(rebuilt.device.pins, w.device.pins);
    EXPECT_EQ(w.device.id, "vcd-import-trace.VCD");
    EXPECT_EQ(w.device.name, "Loaded VCD: trace.VCD");
    EXPECT_EQ(w.device.manufacturer, "VCD");
    EXPECT_EQ(w.device.part_number, "VCD-SCALAR");
    // Three is the number of variables; the cell number 7 taken from v7 does not stretch the
    // length.
    EXPECT_EQ(w.device.bsr_length, 3u);
    EXPECT_EQ(w.source, "VCD import: trace.VCD");
    ASSERT_EQ(w.device.pins.size(), 3u);
    // Two variables share the name clk, so each shows its identifier in brackets to tell them
    // apart.
    EXPECT_EQ(w.device.pins[0].name, "clk [!]");
    EXPECT_EQ(w.device.pins[1].name, "clk [#]");
    EXPECT_EQ(w.device.pins[2].id, "vcd-v7");
    EXPECT_EQ(w.device.pins[2].bsr_cell, 7u);
    EXPECT_EQ(w.device.pins[2].bsr_function, "control");
    EXPECT_EQ(w.device.pins[0].bsr_function, "vcd_scalar");
    EXPECT_TRUE(w.device.pins[0].visible);  // toggled
    // As soon as one pin toggles, a pin that holds its level is hidden. The quiet dump at the end
    // of this test shows the other case.
    EXPECT_FALSE(w.device.pins[1].visible);
    // The pin's value is its level in the last sample, here the 0 written at timestamp 5.
    EXPECT_EQ(w.device.pins[0].value, model::LogicState::Low);
    // The whole dump makes one segment, from the first sample time to the last.
    EXPECT_EQ(w.segments, (std::vector<model::CaptureSegment>{{0, 5, std::nullopt}}));
    EXPECT_EQ(w.signal_pins, (std::vector<std::uint64_t>{0, 1, 2}));

    // Nothing toggles: every pin but the control variable is visible.
    dump = vcd::parse_vcd_text("$var wire 1 ! a $end\n$var wire 1 # ctl $end\n$enddefinitions $end\n#0\n");
    const auto quiet = vcd::build_vcd_waveform(std::move(dump.value()), "q.vcd");
    EXPECT_TRUE(quiet.device.pins[0].visible);
    EXPECT_FALSE(quiet.device.pins[1].visible);
}

TEST(VcdFiles, RealDumpsInsideAndOutsideTheSubset) {
    LoadProgress progress;
    auto la8 = load_recording_file(test::fixture("chronovu_la8_spiflash_read16.vcd"), std::nullopt, progress);
    ASSERT_TRUE(la8.ok()) << la8.error().message();
    EXPECT_EQ(la8->device.pins.size(), 8u);
    EXPECT_EQ(model::row_count(*la8), 1320u);
    // 8,388,607 ticks of 10 ns are 83,886.07 microseconds, which round to 83,886.
    EXPECT_EQ(la8->rows.back().time_us, 83886u);  // #8388607 at 10 ns
    EXPECT_EQ(progress.last(), 100);
    // The GTKWave and Icarus dumps write $timescale over several lines, vectors, integers and
    // aliases: the window refused them all while it read only one-line scalar declarations.
    const std::pair<const char*, std::size_t> simulator_dumps[] = {
        {"gtkwave_timescale_100fs.vcd", 1}, {"iverilog_tb_basic_ndro.vcd", 42}, {"vectors-integers.vcd", 0}};
    for (const auto& [name, pins] : simulator_dumps) {
        // A fresh progress object for each file, so the 100 checked below cannot be left over from
        // the file before.
        LoadProgress p;
        auto r = load_recording_file(test::fixture(name), std::nullopt, p);
        ASSERT_TRUE(r.ok()) << name << ": " << r.error().message();
        // A pin count of 0 in the table means that the number is not checked; the file must still
        // load and give at least one row.
        if (pins != 0) EXPECT_EQ(r->device.pins.size(), pins) << name;
        EXPECT_NE(model::row_count(*r), 0u) << name;
        EXPECT_EQ(p.last(), 100) << name;
    }
    // String values have no digital state: refused rather than dropped.
    LoadProgress p;
    auto strings = load_recording_file(test::fixture("gtkwave_basic.vcd"), std::nullopt, p);
    ASSERT_FALSE(strings.ok());
    EXPECT_EQ(strings.error().message(),
              "VCD cannot be loaded: Unsupported VCD variable type string; real/string/event values are not silently dropped");
}

TEST(VcdFiles, SizeLimitsAndUnreadableFiles) {
    const auto dir = test::fresh_test_dir("recording");
    test::write_file(dir / "empty.vcd", "");
    LoadProgress p;
    EXPECT_EQ(load_recording_file(dir / "empty.vcd", std::nullopt, p).error().message(),
              "VCD file is empty or exceeds the 256 MiB import limit");
    // Growing the file gets it one byte past the limit without building that much text in memory.
    // The message is about size, so the limit is applied before the contents are judged.
    std::filesystem::resize_file(dir / "empty.vcd", vcd::kVcdMaxFileBytes + 1);
    EXPECT_EQ(load_recording_file(dir / "empty.vcd", std::nullopt, p).error().message(),
              "VCD file is empty or exceeds the 256 MiB import limit");
    // A missing file gets its own message with the full path, not the one for an empty file.
    EXPECT_EQ(load_recording_file(dir / "absent.vcd", std::nullopt, p).error().message(),
              "Unable to read " + (dir / "absent.vcd").string());
}

}  // namespace
}  // namespace qv::formats
