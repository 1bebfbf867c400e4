/*
 * Checks how VCD text is turned into samples with one character per signal, and which text is
 * refused instead of being approximated. The tests build small VCD inputs, many through
 * with_header, import them and compare the signal names and the samples, flattened by rows, or the
 * refusal sentence taken by error_of. Times are compared in femtoseconds, so one tick of the
 * default 1 ns timescale counts as 1,000,000. The last test feeds the importer what the
 * converted-file writer produced and expects the same names and samples back.
 */
#include "convert/vcd_conversion_reader.h"

#include "convert/converted_file_writer.h"

#include <gtest/gtest.h>

namespace qv::convert {
namespace {

std::string with_header(const std::string& declarations, const std::string& changes, const std::string& timescale = "$timescale 1 ns $end\n") {
    return timescale + declarations + "$enddefinitions $end\n" + changes;
}

// Success comes back as "<ok>", so an input that is accepted by mistake shows up as a readable
// string mismatch instead of a read of an error that is not there.
std::string error_of(const std::string& text, const std::string& filter = "") {
    auto read = import_vcd_for_conversion(text, filter);
    return read ? "<ok>" : read.error().text();
}

// Character i after the colon is the value of signals[i], so a row can be read against the name
// list.
std::vector<std::string> rows(const ConvertedWaveform& waveform) {
    std::vector<std::string> out;
    for (const auto& sample : waveform.samples) out.push_back(u128_text(sample.time_fs) + ":" + sample.states);
    return out;
}

TEST(VcdConversionReader, ScopesRangesAndVectorValues) {
    const std::string text = with_header(
        "$scope module top $end\n$scope module cpu $end\n$var wire 8 # data [7:0] $end\n$upscope $end\n"
        "$var wire 4 % low [0:3] $end\n$var wire 1 & clk [3] $end\n$var reg 1 ' \\\\esc $end\n$upscope $end\n",
        "b1 #\nbz1 %\n1&\n#0\n#10\nbx #\nb10 %\nZ'\n#20\n");
    auto read = import_vcd_for_conversion(text, "");
    ASSERT_TRUE(read) << read.error().text();
    // Bits follow the declared direction: [7:0] counts down and [0:3] counts up. The first
    // $upscope closes cpu, which leaves low directly under top. A one-bit variable keeps its
    // written index, as in clk[3], and the backslashes in front of esc do not reach the name.
    const std::vector<std::string> names = {"top.cpu.data[7]", "top.cpu.data[6]", "top.cpu.data[5]", "top.cpu.data[4]",
                                            "top.cpu.data[3]", "top.cpu.data[2]", "top.cpu.data[1]", "top.cpu.data[0]",
                                            "top.low[0]",      "top.low[1]",      "top.low[2]",      "top.low[3]",
                                            "top.clk[3]",      "top.esc"};
    EXPECT_EQ(read->signals, names);
    // Early values and #0 form one sample; every timestamp is a sample, unchanged signals stay x.
    EXPECT_EQ(rows(*read), (std::vector<std::string>{"0:00000001zzz11x", "10000000:xxxxxxxx00101z", "20000000:xxxxxxxx00101z"}));
    ASSERT_EQ(read->warnings.size(), 1u);
    EXPECT_EQ(read->warnings[0],
              "VCD vectors were expanded MSB-to-LSB into named scalar bits; original hierarchy is retained in names, not as bus metadata.");
}

TEST(VcdConversionReader, AliasesCarryTheSameValues) {
    // Both names share the identifier !, so the single change b10 sets a and b alike and gives
    // 1010.
    auto read = import_vcd_for_conversion(with_header("$var wire 2 ! a $end\n$var wire 2 ! b $end\n", "#5\nb10 !\n"), "");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->signals, (std::vector<std::string>{"a[1]", "a[0]", "b[1]", "b[0]"}));
    EXPECT_EQ(rows(*read), (std::vector<std::string>{"5000000:1010"}));
    // A shared identifier gets one value for all its names, so widths 2 and 4 under it cannot both
    // be right.
    EXPECT_EQ(error_of(with_header("$var wire 2 ! a $end\n$var wire 4 ! b $end\n", "#0\nb1 !\n")), "VCD alias widths differ");
}

TEST(VcdConversionReader, RefusesWhatItCannotHoldExactly) {
    const std::string one = "$var wire 1 ! a $end\n";
    struct Case {
        std::string text;
        std::string error;
    };
    // The NUL row passes the length 10 to std::string because the plain constructor would stop at
    // the NUL and test "#1" instead; the message shows that byte as \0. In the last row one tick
    // is 100 s, or 10^17 fs. The tick number alone fits in 128 bits but the product does not,
    // which gives the overflow sentence and not the number reader's.
    const Case cases[] = {
        {"$var wire 1 ! a $end\n$enddefinitions $end\n#0\n1!\n", "VCD must specify an explicit timescale"},
        {with_header(one, "#0 1!\n", "$timescale 1000 ps $end\n"), "VCD timescale multiplier must be 1, 10 or 100"},
        {with_header(one, "#0 1!\n", "$timescale 10 $end\n"), "Invalid VCD timescale"},
        {with_header(one, "#0 1!\n", "$timescale ns $end\n"), "cannot parse integer from empty string at line 1, token \"ns\""},
        {with_header(one, "#0 1!\n", "$timescale\n99999999999999999999999 fs $end\n"),
         "number too large to fit in target type at line 2, token \"99999999999999999999999\""},
        {with_header(one, "#0 1!\n", "$timescale 1 sec $end\n"), "Unsupported VCD timescale"},
        {with_header(one, "#0 1!\n", "$timescale 1ns $end\n$timescale 1ns $end\n"), "Duplicate VCD timescale"},
        {with_header("$var real 64 ! r $end\n", "#0\nr1.5 !\n"), "VCD is missing declarations or $enddefinitions"},
        {with_header("$var event 1 ! e $end\n", "#0\n1!\n"),
         "Unsupported VCD variable type event; real/string/event values are not silently dropped"},
        {with_header("$var wire 0 ! a $end\n", ""), "VCD exceeds 20,000 scalar bits"},
        {with_header("$var wire x ! a $end\n", ""), "invalid digit found in string at line 2, token \"x\""},
        {with_header("$var wire 2 ! a [1:y] $end\n", ""), "invalid digit found in string at line 2, token \"[1:y]\""},
        // The number readers' sentences come first; where and what follow.
        {with_header(one, "#0\n1!\n#-5\n"), "invalid digit found in string at line 6, token \"#-5\""},
        {with_header(one, "#0\n1!\n\n#1.5\n"), "invalid digit found in string at line 7, token \"#1.5\""},
        {with_header(one, std::string("#0\n1!\n#1\0\n", 10)), "invalid digit found in string at line 6, token \"#1\\0\""},
        {with_header("$var wire 1 ! a $end\n", "#0\n1!\n0!\n"),
         "VCD changes a signal more than once at one timestamp; delta-cycle glitches are not silently collapsed"},
        {with_header(one, "#5\n1!\n#5\n"), "VCD timestamps must be strictly increasing (5000000 -> 5000000 fs); duplicate/delta timestamps are unsupported"},
        {with_header(one, "#0\n#1\n"), "VCD contains no digital values"},
        {with_header(one, "#0\n1?\n"), "VCD references an undeclared identifier"},
        {with_header("$var wire 4 ! a $end\n", "#0\n1!\n"), "Scalar VCD value for a vector"},
        {with_header("$var wire 2 ! a $end\n", "#0\nb101 !\n"), "Invalid VCD binary value"},
        {with_header("$var wire 2 ! a $end\n", "#0\nb2 !\n"), "Invalid VCD binary value"},
        {with_header(one, "#0\nb1\n"), "Missing VCD vector identifier"},
        {with_header(one, "#0\n1\n"), "Unsupported VCD value 1"},
        {with_header(one, "#0\n$dumpports\n"), "Unsupported VCD data directive $dumpports"},
        {with_header("$var wire 4 ! a [3:1] $end\n", ""), "VCD range does not match width"},
        {with_header("$var wire 4 ! a 3:0 $end\n", ""), "Invalid VCD bit range"},
        {with_header("$var wire 4 ! a [3:0:1] $end\n", ""), "Invalid VCD range"},
        {with_header("$scope module m $end\n" + one, ""), "Unclosed VCD scope"},
        {with_header("$upscope $end\n", ""), "Invalid VCD upscope"},
        {with_header("$attrbegin x $end\n", ""), "Unsupported VCD header directive $attrbegin"},
        {"$timescale 1ns $end\n$var wire 1 ! a", "Unterminated VCD directive"},
        {"$timescale 1ns $end\n", "VCD is missing declarations or $enddefinitions"},
        {with_header(one, "#99999999999999999999999999999999999\n1!\n", "$timescale 100 s $end\n"), "VCD timestamp overflow"},
    };
    // The rows carry no label, so the input itself is printed on a mismatch.
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(VcdConversionReader, NameFilterKeepsMatchingSignalsAndEveryTimestamp) {
    const std::string text =
        with_header("$var wire 1 ! clk $end\n$var wire 1 \" data $end\n$var wire 1 # reset $end\n", "#0\n1!\n0\"\n1#\n#3\n0!\n#4\n");
    // The filter is split at commas; blanks around a name and the empty middle entry are dropped,
    // which leaves clk and data.
    auto filtered = import_vcd_for_conversion(text, " clk, ,data ");
    ASSERT_TRUE(filtered);
    EXPECT_EQ(filtered->signals, (std::vector<std::string>{"clk", "data"}));
    // Dropping reset removes its column but no timestamp: #4 changes nothing and still gives a row
    // with the values of #3.
    EXPECT_EQ(rows(*filtered), (std::vector<std::string>{"0:10", "3000000:00", "4000000:00"}));
    EXPECT_TRUE(filtered->warnings.empty());
    // Two of three signals were kept, and the filter is recorded as typed, blanks included.
    EXPECT_EQ(filtered->filter_note, (ConvertedWaveform::FilterNote{2, 3, " clk, ,data "}));

    // A filter of only blanks and commas counts as no filter and leaves no note. One that names
    // something but matches nothing is an error, not an empty waveform.
    auto blank = import_vcd_for_conversion(text, " , ,");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->signals.size(), 3u);
    EXPECT_TRUE(blank->warnings.empty());
    EXPECT_FALSE(blank->filter_note);
    EXPECT_EQ(error_of(text, "nothing"), "VCD name filter matched no signals");
}

TEST(VcdConversionReader, ReadsBackTheExactNamesOfItsOwnWriter) {
    ConvertedWaveform waveform;
    // data[3] is written as an escaped name, but the blank, the leading backslash and the
    // non-ASCII letter make the writer use qm_signal_ plus the signal's index. The real names can
    // then not come back from the $var lines alone.
    waveform.signals = {"data[3]", "with blank", "\\lead", "caf\xC3\xA9", "q\"uote"};
    // 1,500 fs is 1.5 ps, so the times survive only if the written timescale is 100 fs or finer.
    waveform.samples = {{0, "01xz0"}, {1'500, "10zx1"}};
    auto bytes = encode_converted_bytes(waveform, ConversionFormat::Vcd);
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("$var wire 1 s0 \\data[3] $end"), std::string::npos);
    EXPECT_NE(bytes->find("$var wire 1 s1 qm_signal_1 $end"), std::string::npos);
    EXPECT_NE(bytes->find("$var wire 1 s2 qm_signal_2 $end"), std::string::npos);
    EXPECT_NE(bytes->find("$var wire 1 s3 qm_signal_3 $end"), std::string::npos);
    auto read = import_vcd_for_conversion(*bytes, "");
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->signals, waveform.signals);
    EXPECT_EQ(rows(*read), rows(waveform));

    // A stray word after the encoded names makes the map invalid, and a map that does not fit the
    // one declared signal is a mismatch. The third input only has to be refused; its sentence is
    // not fixed here.
    EXPECT_EQ(error_of("$comment QM_NAMES_BASE64 WyJhIl0= extra $end\n" + with_header("$var wire 1 ! a $end\n", "#0 1!\n")),
              "Invalid QM VCD name map");
    EXPECT_EQ(error_of("$comment QM_NAMES_BASE64 WyJhIiwiYiJd $end\n" + with_header("$var wire 1 ! a $end\n", "#0 1!\n")),
              "QM VCD name-map width mismatch");
    EXPECT_NE(error_of("$comment QM_NAMES_BASE64 W$$$ $end\n" + with_header("$var wire 1 ! a $end\n", "#0 1!\n")), "<ok>");
}

}  // namespace
}  // namespace qv::convert
