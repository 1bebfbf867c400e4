// The agent activity overlay's rows: prefix, fonts, opacity, the slide of older rows while a
// new one appears, and how over-long rows scroll or are shortened.
#include "app/view/agent_activity_overlay.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

using namespace std::chrono_literals;

// A fixed instant in place of the real clock keeps ages exact. It lies far enough from the clock's
// zero that subtracting an age stays positive.
const platform::MonotonicInstant kNow = platform::MonotonicInstant{} + 100000s;

// The age is counted back from kNow, so a larger age means an older entry.
agent::AgentActivity activity(std::string phrase, std::chrono::milliseconds age, std::uint64_t count = 1) {
    return {std::move(phrase), kNow - age, count};
}

// Every character is 10 points wide ("…" too).
float ten_per_character(std::string_view text) {
    // Counts the bytes that do not continue a UTF-8 character, so the three bytes of "…" add 10
    // points and not 30.
    float width = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) width += 10;
    return width;
}

TEST(AgentOverlay, NothingWhenEveryEntryIsOld) {
    // An empty list and a list of old entries give the same result. Entries of 20 s are already
    // gone, while those of up to 4 s in the tests below still show.
    EXPECT_TRUE(agent_overlay_rows({}, kNow, 0).empty());
    EXPECT_TRUE(agent_overlay_rows({activity("a", 20s), activity("b", 30s)}, kNow, 0).empty());
}

TEST(AgentOverlay, NewestRowLeadsAndOlderRowsSlideWhileItAppears) {
    const agent::AgentActivities activities = {activity("connecting the JTAG adapter", 125ms, 3), activity("b", 2s),
                                               activity("c", 3s)};
    const auto rows = agent_overlay_rows(activities, kNow, 100);
    ASSERT_EQ(rows.size(), 3u);
    // The count of 3 becomes "×3" at the end. The literal is split before the digit because a hex
    // escape would otherwise take the 3 as part of itself.
    EXPECT_EQ(rows[0].text, "\xE2\x97\x8F Agent: connecting the JTAG adapter \xC3\x97" "3");
    EXPECT_TRUE(rows[0].first);
    EXPECT_EQ(rows[0].font_size, 14.5f);
    EXPECT_NEAR(rows[0].alpha, 0.5f, 1e-4);  // half appeared
    EXPECT_EQ(rows[0].y, 152.0f);
    EXPECT_EQ(rows[1].font_size, 13.0f);
    EXPECT_NEAR(rows[1].alpha, 0.78f, 1e-4);
    // The newest row is half in, so the older rows have moved half a row: 152 + 9 = 161, on the
    // way to 170.
    EXPECT_NEAR(rows[1].y, 152.0f + 0.5f * 18, 1e-3);
    EXPECT_NEAR(rows[2].alpha, 0.60f, 1e-4);
    EXPECT_NEAR(rows[2].y, 152.0f + 1.5f * 18, 1e-3);
}

TEST(AgentOverlay, OlderRowsAreShortenedButNeverBelowFourCharacters) {
    // 50 points fit into 440, so the text comes back unchanged.
    EXPECT_EQ(shorten_overlay_text("short", 440, ten_per_character), "short");
    // 50 characters into 440 points: 43 characters and the ellipsis.
    const std::string long_text(50, 'x');
    const std::string cut = shorten_overlay_text(long_text, 440, ten_per_character);
    EXPECT_EQ(cut, std::string(43, 'x') + "\xE2\x80\xA6");
    // Multi-byte characters are removed whole.
    EXPECT_EQ(shorten_overlay_text("\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5", 50, ten_per_character),
              "\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xE2\x80\xA6");
    // Too wide even at four characters: drawn whole.
    EXPECT_EQ(shorten_overlay_text("abcdef", 20, ten_per_character), "abcdef");
}

TEST(AgentOverlay, ScrollOffsetWrapsAfterTheTextAndGap) {
    EXPECT_EQ(overlay_scroll_offset(0, 500), 0.0f);
    // 90 points after 2 s means 45 points per second. After 13 s that is 585, and a turn is 500 of
    // text plus a gap of 60, which leaves 25.
    EXPECT_NEAR(overlay_scroll_offset(2, 500), 90.0f, 1e-3);
    EXPECT_NEAR(overlay_scroll_offset(13, 500), 585.0f - 560.0f, 1e-3);
    // 127.5 is cut down to 127. The limit applies to the product: 2.0 × 220 is 440 and ends at
    // 255, not at 220.
    EXPECT_EQ(overlay_alpha_byte(0.5f, 255), 127);
    EXPECT_EQ(overlay_alpha_byte(2.0f, 220), 255);
    EXPECT_EQ(overlay_alpha_byte(-1.0f, 255), 0);
}

// The rows fill the free bands in order and never cover a popup or tooltip.
TEST(AgentOverlay, RowsGoIntoTheFreeBandsAndKeepClearOfPopups) {
    const agent::AgentActivities activities = {activity("a", 1s), activity("b", 2s), activity("c", 3s), activity("d", 4s)};
    const auto rows = agent_overlay_rows(activities, kNow, 0);
    ASSERT_EQ(rows.size(), 4u);
    const Rect toolbar{400, 0, 1000, 40};   // two rows high
    const Rect tab_row{500, 44, 1300, 68};  // one row high
    const Rect bands[] = {toolbar, tab_row};

    const auto placed = place_overlay_rows(rows, bands, {});
    ASSERT_EQ(placed.size(), 3u) << "the fourth row has no room";
    EXPECT_TRUE(placed[0].first);
    EXPECT_EQ(placed[0].right, 992.0f);
    // Two rows of 18 take 36 of the 40 points, leaving 2 above, and the second row starts at 20.
    // The tab row is 24 high, so its single row starts 3 below 44, at 47.
    EXPECT_EQ(placed[0].y, 2.0f);  // two rows centred in 40 points
    EXPECT_EQ(placed[0].max_width, 440.0f);
    EXPECT_EQ(placed[1].y, 20.0f);
    EXPECT_EQ(placed[2].text, "c");
    EXPECT_EQ(placed[2].right, 1292.0f);
    EXPECT_EQ(placed[2].y, 47.0f);
    // Each row must lie wholly inside its band; the y position tells which band that is.
    for (const auto& row : placed) {
        const Rect& band = row.y < 40 ? toolbar : tab_row;
        EXPECT_GE(row.right - row.max_width, band.min_x) << row.text;
        EXPECT_LE(row.right, band.max_x) << row.text;
        EXPECT_GE(row.y, band.min_y) << row.text;
        EXPECT_LE(row.y + AGENT_OVERLAY_ROW_PITCH, band.max_y) << row.text;
    }

    // A row that meets an obstacle is dropped, not moved: the popup starts at 25 and touches the
    // second row, at 20 to 38, so "b" disappears while "c" keeps its place in the tab row.
    const struct {
        const char* what;
        std::vector<Rect> bands, obstacles;
        std::vector<std::string> texts;
    } cases[] = {
        {"no free band: nothing drawn", {}, {}, {}},
        {"a narrow band holds nothing", {Rect{400, 0, 470, 40}, tab_row}, {}, {"\xE2\x97\x8F Agent: a"}},
        {"a band lower than a row holds nothing", {Rect{400, 0, 1000, 12}, tab_row}, {}, {"\xE2\x97\x8F Agent: a"}},
        {"a popup over the toolbar hides the rows it touches",
         {toolbar, tab_row}, {Rect{900, 25, 1100, 40}}, {"\xE2\x97\x8F Agent: a", "c"}},
        {"a tooltip elsewhere changes nothing",
         {toolbar, tab_row}, {Rect{0, 100, 300, 200}}, {"\xE2\x97\x8F Agent: a", "b", "c"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        for (const auto& row : place_overlay_rows(rows, c.bands, c.obstacles)) texts.push_back(row.text);
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

}  // namespace
}  // namespace qv::app::view
