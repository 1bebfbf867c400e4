// Cutting a one-line text to its room: whole characters, the mark where it was cut.
#include "app/view/clipped_text.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

// One unit per character, whatever its length in bytes.
float characters(std::string_view text) {
    float count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

TEST(ClippedText, KeepsWholeCharactersAndMarksTheCut) {
    struct Case {
        const char* text;
        float width;
        FittedText fitted;
    };
    const Case cases[] = {
        {"", 0, {"", false}},
        {"fits", 4, {"fits", false}},
        {"too long", 5, {"too \u2026", true}},
        {"too long", 1, {"\u2026", true}},
        {"too long", 0.5f, {"", true}},
        // A character of several bytes is never split.
        {"\xE6\x99\x82\xE9\x90\x98_50", 3, {"\xE6\x99\x82\xE9\x90\x98\u2026", true}},
        {"cell 1484 needs 148", 10, {"cell 1484\u2026", true}},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_text(c.text, c.width, characters), c.fitted) << c.text << " in " << c.width;
}

}  // namespace
}  // namespace qv::app::view
