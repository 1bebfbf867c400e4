/*
 * Checks which caption the time ruler shows for cursors A, B and C: a distance between two of
 * them, the position of a single one, or a hint when none is set.
 */
#include "waveform/ruler_caption.h"

#include <gtest/gtest.h>

namespace qv::waveform {
namespace {

TEST(RulerCaption, PicksThePairTheSingleCursorOrAHint) {
    using C = std::array<std::optional<std::uint64_t>, 3>;
    // AB is preferred, so C at 9 is ignored in the first case; AC and BC serve when one of the
    // others is absent. The distance ignores cursor order, and the frequency is its reciprocal:
    // 1,500 µs gives 1,000,000 ÷ 1,500 = 666.667 Hz. Equal cursors have no frequency, as the
    // distance is 0.
    struct Case {
        C cursors;
        bool data;
        RulerCaptionKind kind;
        std::string text, frequency;
        Rgba colour;
    } cases[] = {
        {C{1'000, 2'500, 9}, true, RulerCaptionKind::Distance, "ΔAB  1.500 ms", "666.667 Hz", kLightText},
        {C{1'250, std::nullopt, 1'000}, true, RulerCaptionKind::Distance, "ΔAC  250 µs", "4.000 kHz", kLightText},
        {C{std::nullopt, 5, 4}, true, RulerCaptionKind::Distance, "ΔBC  1 µs", "1.000 MHz", kLightText},
        {C{700, 700, std::nullopt}, true, RulerCaptionKind::Distance, "ΔAB  0 µs", "", kLightText},
        {C{std::nullopt, std::nullopt, 250}, true, RulerCaptionKind::Cursor, "C  250 µs", "", kCursorColours[2]},
        {C{2'000'000, std::nullopt, std::nullopt}, true, RulerCaptionKind::Cursor, "A  2.000 s", "", kCursorColours[0]},
        {C{}, true, RulerCaptionKind::Hint, "Click ruler to place cursor", "", kGreyText},
        {C{}, false, RulerCaptionKind::Hint, "Time", "", kGreyText},
    };
    for (const auto& c : cases) {
        const RulerCaption got = ruler_caption(c.cursors, c.data);
        EXPECT_EQ(got.kind, c.kind) << c.text;
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.frequency, c.frequency);
        EXPECT_EQ(got.colour, c.colour) << c.text;
    }
}

}  // namespace
}  // namespace qv::waveform
