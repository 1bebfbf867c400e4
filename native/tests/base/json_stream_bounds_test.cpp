#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/json/json_events.h"
#include "base/json/streamed_token_bounds.h"
#include "support/byte_sizes.h"

namespace qv::base::json {
namespace {

// A text made of pieces, each repeated, handed out in chunks without ever being built whole.
struct Piece {
    std::string text;
    std::size_t times = 1;
};

Status<std::string> read_pieces(const std::vector<Piece>& pieces) {
    std::size_t piece = 0, repeat = 0, offset = 0;
    ByteChunkSource source = [&](std::span<char> out) -> Result<std::size_t, std::string> {
        std::size_t filled = 0;
        while (filled < out.size() && piece < pieces.size()) {
            const std::string& text = pieces[piece].text;
            const std::size_t n = std::min(out.size() - filled, text.size() - offset);
            std::memcpy(out.data() + filled, text.data() + offset, n);
            filled += n;
            offset += n;
            if (offset == text.size()) {
                offset = 0;
                if (++repeat >= pieces[piece].times) {
                    repeat = 0;
                    ++piece;
                }
            }
        }
        return filled;
    };
    SkipValue reader;
    return read_json_stream(source, reader);
}

TEST(JsonStreamBounds, LongGapsAndValuesAreRefusedWhileRealLayoutPasses) {
    using qv::test::kMiB;
    const std::string gap = "more than 1 MiB of white space or brackets between values";
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::string error;  // empty: read
    };
    const std::vector<Case> cases = {
        {"blanks between values", {{"[1,"}, {" ", kMiB + 1}, {"2]"}}, gap},
        {"blanks before the document", {{"\n", kMiB + 1}, {"1"}}, gap},
        {"empty arrays between values", {{"[\"a\","}, {"[],", kMiB / 3 + 1}, {"1]"}}, gap},
        {"blanks just within the bound", {{"[1,"}, {" ", kMiB - 1}, {"2]"}}, ""},
        // Inside a string, blanks and brackets are its content; an escaped quote does not end it.
        {"blanks inside a string", {{"[\"\\\""}, {" [", kMiB}, {"\"]"}}, ""},
        {"many short gaps", {{"["}, {"1 , ", kMiB / 16}, {"2]"}}, ""},
    };
    for (const Case& c : cases) {
        auto read = read_pieces(c.pieces);
        if (c.error.empty()) EXPECT_TRUE(read.ok()) << c.name << ": " << read.error();
        else EXPECT_EQ(read.ok() ? std::string("read") : read.error(), c.error) << c.name;
    }
}

// A single value's bytes are bounded too; fed straight to the bounds, as the parser would
// take 16 MiB slowly.
TEST(JsonStreamBounds, AValueLongerThanSixteenMebibytesIsRefused) {
    constexpr std::size_t kLimit = std::size_t{16} << 20;
    struct Case {
        const char* name;
        std::string before;
        std::size_t run;  // bytes of '7' after `before`
        std::string after;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"a number at the bound", "[", kLimit, "]", false},
        {"a number beyond it", "[", kLimit + 1, "]", true},
        {"a string at the bound, opening quote included", "[\"", kLimit - 1, "\"]", false},
        {"a string beyond it", "[\"", kLimit, "\"]", true},
        {"an escaped quote does not end the string", "[\"\\\"", kLimit - 3, "\"]", false},
        {"nor lets it run on", "[\"\\\"", kLimit - 2, "\"]", true},
    };
    for (const Case& c : cases) {
        StreamedTokenBounds bounds;
        const std::string text = c.before + std::string(c.run, '7') + c.after;
        const auto refused = bounds.take(text);
        EXPECT_EQ(refused.has_value(), c.refused) << c.name;
        if (refused) {
            EXPECT_EQ(*refused, "a single value longer than 16 MiB") << c.name;
        }
    }
}

// Whole values read past the parser are counted without walking them; what follows them must
// meet the bounds exactly where it would after walking every byte.
TEST(JsonStreamBounds, WholeValuesTakenAtOnceLeaveTheSameGap) {
    const std::string gap_to_limit(kMaxStreamedGapBytes, ' ');
    struct Case {
        const char* before;  // walked as usual
        const char* values;  // taken at once
    };
    for (const Case c : {Case{"[", R"({"a":1})"}, Case{R"([{"a":1})", R"(,{"a":"x y"} )"},
                         Case{R"([{"a":"no)", R"(pe"}, {"b":10}]])"}, Case{"[1", "0,2]"}}) {
        for (const std::size_t more : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
            StreamedTokenBounds walked;
            StreamedTokenBounds taken;
            ASSERT_FALSE(walked.take(std::string(c.before) + c.values));
            ASSERT_FALSE(taken.take(c.before));
            ASSERT_FALSE(taken.take_whole_values(c.values));
            // The gap after the values plus this much white space reaches the bound, and `more` passes it.
            const std::string tail = gap_to_limit.substr(0, kMaxStreamedGapBytes - 2) + std::string(more, ' ');
            EXPECT_EQ(walked.take(tail), taken.take(tail)) << c.values << " + " << more;
        }
    }
    // A gap carried into the values still counts against its bound.
    StreamedTokenBounds carried;
    ASSERT_FALSE(carried.take("[" + gap_to_limit.substr(2)));
    EXPECT_FALSE(carried.take_whole_values(" 1]"));
    StreamedTokenBounds over;
    ASSERT_FALSE(over.take("[" + gap_to_limit.substr(2)));
    EXPECT_EQ(over.take_whole_values("  1]"), "more than 1 MiB of white space or brackets between values");
}

}  // namespace
}  // namespace qv::base::json
