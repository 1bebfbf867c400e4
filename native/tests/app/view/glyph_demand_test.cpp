// Which missing characters are asked for, and when a batch of them is due to be baked.
#include "app/view/glyph_demand.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

using namespace std::chrono_literals;

TEST(GlyphDemand, AsksOnceForEachCharacterThatCanBeBaked) {
    const struct {
        const char* what;
        char32_t code_point;
        bool asked;
    } cases[] = {
        {"a Han character of a file name", U'\u6A94', true},
        {"a check mark from the serial port", U'\u2713', true},
        {"the same again", U'\u2713', false},
        {"a control character", 0x07, false},
        {"a C1 control", 0x85, false},
        {"a lone surrogate", 0xD800, false},
        {"a pictogram of the icon font", 0xE13C, false},
        {"beyond 16 bits", 0x1F600, false},
    };
    GlyphDemand demand;
    for (const auto& c : cases) EXPECT_EQ(demand.note_missing(c.code_point), c.asked) << c.what;
}

TEST(GlyphDemand, BatchesAreSpacedAndHoldEveryExtraSoFar) {
    GlyphDemand demand;
    const auto t0 = GlyphDemand::Clock::time_point{} + 100s;
    EXPECT_FALSE(demand.due_at());
    demand.note_missing(U'\u6A94');
    demand.note_missing(U'\u6A95');
    demand.note_missing(U'\u2713');
    ASSERT_TRUE(demand.due_at());
    EXPECT_LE(*demand.due_at(), t0) << "the first batch is due at once";
    const auto first = demand.take(t0);
    ASSERT_EQ(first.size(), 2u) << "neighbours join one range";
    EXPECT_EQ(first[0].first, U'\u2713');
    EXPECT_EQ(first[1].first, U'\u6A94');
    EXPECT_EQ(first[1].last, U'\u6A95');
    EXPECT_FALSE(demand.pending());

    demand.note_missing(U'\u4E01');
    ASSERT_TRUE(demand.due_at());
    EXPECT_EQ(*demand.due_at(), t0 + GLYPH_REBAKE_SPACING);
    const auto second = demand.take(t0 + 2s);
    EXPECT_EQ(second.size(), 3u) << "a bake holds the earlier extras too";
}

TEST(GlyphDemand, StopsAskingAtTheLimit) {
    GlyphDemand demand;
    std::size_t asked = 0;
    for (char32_t c = 0x4E00; c < 0x4E00 + MAX_EXTRA_GLYPHS + 10; ++c) asked += demand.note_missing(c) ? 1 : 0;
    EXPECT_EQ(asked, MAX_EXTRA_GLYPHS);
}

// An English window's fonts lack the translation table; the frame that turns Chinese asks for
// its characters, and the bake that adds the whole table must not hold them again as extras.
TEST(GlyphDemand, WhatTheGrownFontsHoldIsForgotten) {
    GlyphDemand demand;
    const auto table = system_face_glyph_ranges(GlyphCoverage::EveryLanguage);
    const char32_t translated = U'\u539F', file = U'\u9F9C';  // 原 (in the table), 龜 (not)
    ASSERT_TRUE(ranges_hold(table, translated));
    ASSERT_FALSE(ranges_hold(table, file));
    demand.note_missing(translated);
    demand.forget(table);
    EXPECT_FALSE(demand.pending()) << "nothing left to bake";
    demand.note_missing(file);
    demand.note_missing(translated);
    demand.forget(table);
    const auto extra = demand.take(GlyphDemand::Clock::now());
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].first, file);
    // Forgotten characters no longer count against the bound.
    std::size_t asked = 0;
    for (char32_t c = 0xAC00; c < 0xAC00 + MAX_EXTRA_GLYPHS; ++c) asked += demand.note_missing(c) ? 1 : 0;
    EXPECT_EQ(asked, MAX_EXTRA_GLYPHS - 1);
}

}  // namespace
}  // namespace qv::app::view
