/*
 * Feeds VCD text held in memory through the streaming reader and checks the names, rows and
 * refusals that come out. A byte source cuts the text into pieces of a chosen size, the reader
 * calls the sink with the header and then with chunks of samples, and the sink turns those into
 * text rows for comparison. The two tables run their texts both whole and in small pieces, so a
 * token, line number or multi-byte character split between two reads must not alter the result.
 * The last two tests cover chunk boundaries and a sink that refuses.
 */
#include "formats/vcd/vcd_stream_reader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::formats::vcd {
namespace {

// Keeps what the reader hands on: the bits' names, the real variables and one text row per
// sample ("time:states" with every bit's state after the sample's changes).
class RowsSink final : public VcdSink {
public:
    VcdRead<base::Unit> header(const VcdHeader& header) override {
        for (const auto& bit : header.bits) names.push_back(bit.name);
        reals = header.real_variables;
        // One character per declared bit, in header order, so a bit's index is also its place in
        // the row. A bit that has no value yet shows as '-'.
        states.assign(header.bits.size(), '-');
        return base::ok_unit();
    }
    // The states persist from one call to the next, so a row is complete even when its chunk holds
    // only the bits that changed.
    VcdRead<base::Unit> samples(const VcdChunk& chunk) override {
        ++chunks;
        // Runs once through all changes of the chunk: ends[k] is the index just past sample k's
        // last change, and the next sample starts there. A sample without changes has the same end
        // as the one before it and repeats the previous states.
        std::size_t at = 0;
        for (std::size_t k = 0; k < chunk.times_fs.size(); ++k) {
            for (; at < chunk.ends[k]; ++at) states[chunk.changes[at].bit] = chunk.changes[at].state;
            rows.push_back(base::u128_text(chunk.times_fs[k]) + ":" + states);
        }
        return base::ok_unit();
    }
    std::vector<std::string> names, reals, rows;
    std::string states;
    std::size_t chunks = 0;
};

struct Read {
    std::string error;  // empty when read
    RowsSink sink;
};

// Reads `text` handing the reader at most `piece` bytes at a time.
std::unique_ptr<Read> read(std::string_view text, std::size_t piece = SIZE_MAX) {
    auto out = std::make_unique<Read>();
    std::size_t at = 0;
    const VcdByteSource source = [&](std::span<char> into) -> VcdRead<std::size_t> {
        // At the end of the text this is 0, which tells the reader that no more bytes will come.
        const std::size_t n = std::min({into.size(), text.size() - at, piece});
        std::memcpy(into.data(), text.data() + at, n);
        at += n;
        return n;
    };
    if (auto r = read_vcd(source, out->sink); !r) out->error = r.error().text;
    return out;
}

using Rows = std::vector<std::string>;

// Expected times are in femtoseconds: "#2" under a 1 ns timescale is 2,000,000, and "#1" under 10
// us is 10,000,000,000.
TEST(VcdStreamReader, WhatSimulatorsWrite) {
    struct Case {
        const char* what;
        std::string text;
        Rows names;
        Rows rows;
        Rows reals = {};
    };
    // Short vectors are filled on the left according to their first digit: for four bits b10
    // becomes 0010 and bX becomes xxxx, for three bits bz1 becomes zz1 and B1 becomes 001. In the
    // time 0 case the same value is given before "#0" and again in $dumpvars, and this yields one
    // sample, while "#3" yields a row although nothing changes there.
    const Case cases[] = {
        {"vectors most significant bit first, padded, X and Z kept apart",
         "$timescale 1ns $end $var wire 4 ! bus [3:0] $end $var wire 3 \" up [0:2] $end $enddefinitions $end\n"
         "#0 b10 ! bz1 \" #2 bX ! B1 \"\n",
         {"bus[3]", "bus[2]", "bus[1]", "bus[0]", "up[0]", "up[1]", "up[2]"},
         {"0:0010zz1", "2000000:xxxx001"}},
        {"scopes joined by dots; escaped names lose the backslash",
         "$timescale 1 ps $end $scope module top $end $scope module cpu $end $var wire 1 # \\esc $end $upscope $end "
         "$var wire 1 $ clk [3] $end $upscope $end $enddefinitions $end #1 1# Z$\n",
         {"top.cpu.esc", "top.clk[3]"},
         {"1000:1z"}},
        {"aliases share their values",
         "$timescale 1 fs $end $var wire 2 ! a $end $var wire 2 ! b $end $enddefinitions $end #5 b10 !\n",
         {"a[1]", "a[0]", "b[1]", "b[0]"},
         {"5:1010"}},
        {"declarations and the timescale over several lines",
         "$timescale\n\t10\n\tus\n$end\n$var\n  wire\n  8\n  %\n  data\n  [7:0]\n$end\n$enddefinitions\n$end\n#1\nb11111111 %\n",
         {"data[7]", "data[6]", "data[5]", "data[4]", "data[3]", "data[2]", "data[1]", "data[0]"},
         {"10000000000:11111111"}},
        {"values before the first timestamp and in $dumpvars belong to time 0; every timestamp is a sample",
         "$timescale 1 s $end $var reg 1 ! q $end $enddefinitions $end 1! #0 $dumpvars 1! $end #3 #4 0!\n",
         {"q"},
         {"0:1", "3000000000000000:1", "4000000000000000:0"}},
        {"real variables are set aside by name, their values read and dropped",
         "$timescale 1 ns $end $scope module m $end $var real 64 ! level $end $var wire 1 \" d $end "
         "$var realtime 64 # when $end $upscope $end $enddefinitions $end #0 r1.5 ! 1\" #1 R-2e3 ! r0 #\n",
         {"m.d"},
         {"0:1", "1000000:1"},
         {"m.level", "m.when"}},
        {"white space of every kind, Unicode too, and byte order marks",
         "\xEF\xBB\xBF\xEF\xBB\xBF$timescale\xC2\xA0" "1ns $end\r\n$var wire 1 \xC3\xA9 c\xE3\x80\x80$end\x0B$enddefinitions\t$end\f#0 1\xC3\xA9\n",
         {"c"},
         {"0:1"}},
    };
    for (const Case& c : cases) {
        // Whole, and a byte at a time: where the text is cut never changes what is read.
        for (const std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{3}}) {
            auto r = read(c.text, piece);
            ASSERT_EQ(r->error, "") << c.what;
            EXPECT_EQ(r->sink.names, c.names) << c.what;
            EXPECT_EQ(r->sink.rows, c.rows) << c.what << " in pieces of " << piece;
            EXPECT_EQ(r->sink.reals, c.reals) << c.what;
        }
    }
}

TEST(VcdStreamReader, RefusesMalformedInputWhereverItIsCut) {
    const std::string head = "$timescale 1 ns $end $var wire 1 ! a $end $var real 64 r x $end $enddefinitions $end\n";
    const std::pair<std::string, std::string> cases[] = {
        {head + "#0\n1!\n#-5\n", "invalid digit found in string at line 4, token \"#-5\""},
        {head + "#0\n1!\n0!\n", "VCD changes a signal more than once at one timestamp; delta-cycle glitches are not silently collapsed"},
        {head + "#5\n1!\n#4\n", "VCD timestamps must be strictly increasing (5000000 -> 4000000 fs); duplicate/delta timestamps are unsupported"},
        {head + "#0\nr1.5 !\n", "Unsupported VCD value r1.5"},
        {head + "#0\n1r\n", "Unsupported VCD value 1r"},
        {head + "#0\nr1.5 q\n", "VCD references an undeclared identifier"},
        {head + "#0\nr1.5 r\n", "VCD contains no digital values"},
        {head + "#0\n1!\ns1 !\n", "Unsupported VCD value s1"},
        {head + "#0\n1\xC3(\n", "VCD must be UTF-8: invalid utf-8 sequence from index 89"},
        {"$timescale 1 ns $end $var real 64 ! r $end $enddefinitions $end #0\n", "VCD is missing declarations or $enddefinitions"},
        {"$timescale 1 ns $end $var string 1 ! s $end", "Unsupported VCD variable type string; real/string/event values are not silently dropped"},
        {"$timescale 1 ns $end $var wire 1 ! a $end $var real 64 ! b $end", "VCD alias widths differ"},
        {"$timescale 1 ns $end\n$var wire\n2 ! a\n[1:y] $end", "invalid digit found in string at line 4, token \"[1:y]\""},
    };
    // The full message is compared, so line numbers and byte indexes must also survive the
    // cutting.
    for (const auto& [text, error] : cases)
        for (const std::size_t piece : {SIZE_MAX, std::size_t{1}}) EXPECT_EQ(read(text, piece)->error, error) << text;
}

// A long dump arrives in several bounded chunks, in time order across them.
TEST(VcdStreamReader, LongDumpsArriveInBoundedChunksInTimeOrder) {
    std::string text = "$timescale 1 ns $end $var wire 1 ! a $end $var wire 1 \" b $end $enddefinitions $end\n";
    // Each timestamp carries two value lines, so one and a half times kVcdChunkChanges timestamps
    // bring about three times that many values, and the few extra ones spill past the last full
    // chunk.
    constexpr std::size_t kStamps = 3 * kVcdChunkChanges / 2 + 7;
    for (std::size_t t = 0; t < kStamps; ++t) text += "#" + std::to_string(t) + "\n" + std::string(1, "01"[t % 2]) + "!\n1\"\n";
    auto r = read(text);
    ASSERT_EQ(r->error, "");
    ASSERT_EQ(r->sink.rows.size(), kStamps);
    EXPECT_GE(r->sink.chunks, 3u);
    // An odd step alternates between even and odd timestamps, so both states of the first bit are
    // checked without comparing every row.
    for (std::size_t t = 0; t < kStamps; t += 4099)
        EXPECT_EQ(r->sink.rows[t], std::to_string(t * 1'000'000) + ":" + std::string(1, "01"[t % 2]) + "1");
}

// What the sink refuses ends the read with its sentence.
TEST(VcdStreamReader, ASinkRefusalEndsTheRead) {
    // Accepts the header and refuses the first chunk, so the error has to travel back from a
    // samples call. No later timestamp closes the only sample; the end of the text has to do it.
    struct Refusing final : VcdSink {
        VcdRead<base::Unit> header(const VcdHeader&) override { return base::ok_unit(); }
        VcdRead<base::Unit> samples(const VcdChunk&) override { return base::err(VcdRefusal{"full"}); }
    } sink;
    auto r = read_vcd_text("$timescale 1 ns $end $var wire 1 ! a $end $enddefinitions $end #0 1!", sink);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "full");
}

}  // namespace
}  // namespace qv::formats::vcd
