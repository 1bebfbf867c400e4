// The tour card's placement beside its target, its buttons, where each press leaves the tour,
// and the spotlight's pulse.
#include "app/view/interface_tour.h"
#include "app/view/spotlight_rings.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

// The edges are left, top, right and bottom. Most expected positions below are worked out from
// this 1440 by 900 area, so a change here moves them.
constexpr Rect CONTENT{0, 0, 1440, 900};

TEST(TourCard, SitsBesideItsTargetAndInsideTheWindow) {
    struct Case {
        const char* what;
        Rect content, target;
        TourCardPlacement expected;
    };
    // Expected values are left, top and width, written as sums that show the rule. The tall target
    // spans 44 to 872, so its middle is 458 and the card starts 75 higher, at 383, with its left
    // edge at 332 + 18 = 350. Below the target at 760 the card would start at 772, past the limit
    // of 900 - 158 = 742, so 742 wins. In the 100 wide window the 8 margin on the left wins over
    // fitting the right edge.
    const Case cases[] = {
        {"right edge: left of it, not above the toolbar band", CONTENT, {1410, 44, 1440, 872}, {1410 - 300 - 22, 80, 300}},
        {"short and near the bottom: above it", CONTENT, {0, 872, 700, 900}, {24, 872 - 166, 300}},
        {"tall and not on the right: right of it, centred", CONTENT, {52, 44, 332, 872}, {332 + 18, 458 - 75, 300}},
        {"small elsewhere: below it", CONTENT, {400, 8, 500, 36}, {400, 36 + 12, 300}},
        {"near the left edge: kept 8 inside", CONTENT, {0, 44, 52, 300}, {8, 300 + 12, 300}},
        {"below the bottom: kept 158 above it", CONTENT, {400, 700, 500, 760}, {400, 900 - 158, 300}},
        {"a narrow window still gets a 120 wide card", Rect{0, 0, 100, 400}, {10, 10, 20, 20}, {8, 32, 120}},
    };
    for (const auto& c : cases) EXPECT_EQ(tour_card_placement(c.content, c.target), c.expected) << c.what;
}

TEST(TourCard, ButtonsAndWhereEachPressLeavesTheTour) {
    EXPECT_EQ(tour_buttons(0), (TourButtons{false, "Next"}));
    EXPECT_EQ(tour_buttons(3), (TourButtons{true, "Next"}));
    EXPECT_EQ(tour_buttons(4), (TourButtons{true, "Start hardware setup"}));
    struct Case {
        std::size_t position;
        TourAction action;
        std::optional<std::size_t> after;
    };
    // An empty position means that the tour has ended. Back at the first stop stays at 0 instead
    // of wrapping below zero, and Next at stop 4, the last, ends the tour just as Skip does from
    // any stop tried here.
    const Case cases[] = {
        {2, TourAction::None, 2}, {0, TourAction::Back, 0}, {3, TourAction::Back, 2},
        {3, TourAction::Next, 4}, {4, TourAction::Next, std::nullopt}, {0, TourAction::Skip, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tour_move(c.position, c.action).position, c.after) << c.position << " " << static_cast<int>(c.action);
    }
}

TEST(TourStops, TargetsAndTexts) {
    // With nothing laid out yet these two stops have no target, so a caller has to handle the
    // empty result. The drawer stop then takes the activity bar, and the drawer's own rectangle
    // wins once it is known.
    LayoutRects rects;
    EXPECT_FALSE(tour_target(TourStop::PinsDrawer, rects, CONTENT));
    EXPECT_FALSE(tour_target(TourStop::SystemLog, rects, CONTENT));
    rects.activity_bar = Rect{0, 44, 52, 872};
    EXPECT_EQ(tour_target(TourStop::PinsDrawer, rects, CONTENT), rects.activity_bar) << "the closed drawer's side";
    rects.pins_drawer = Rect{52, 44, 300, 872};
    EXPECT_EQ(tour_target(TourStop::PinsDrawer, rects, CONTENT), rects.pins_drawer);
    // This target follows the content area and not a recorded rectangle: with the right edge at
    // 1000 it ends at 964, and with the top at 20 it starts at 68.
    EXPECT_EQ(tour_target(TourStop::AgentActivity, rects, Rect{10, 20, 1000, 700}), (Rect{624, 68, 964, 92}));

    // The drawer is opened for stop 0 alone, and not when the flag says that it is open already.
    EXPECT_TRUE(tour_opens_pins_drawer(0, false));
    EXPECT_FALSE(tour_opens_pins_drawer(0, true));
    EXPECT_FALSE(tour_opens_pins_drawer(1, false));
    EXPECT_EQ(tour_stop_title(interface_tour_steps()[3]), "System log");
    EXPECT_EQ(tour_stop_hint(TourStop::SystemLog), "The newest log line shows in this bar; the Log button opens the full log.");
}

TEST(Spotlight, RingsPulseOnceEvery1600Milliseconds) {
    const Rect target{100, 100, 200, 150};
    // The pulse peaks at 0.4 s and is lowest half a period later, at 1.2 s. The outer ring then
    // stands 6 outside the target and the inner ring 3. Alphas are rounded, not cut: 0.12 x 255 =
    // 30.6 gives 31.
    const auto low = spotlight_rings(target, 1.2);  // m = 0
    EXPECT_EQ(low[0].rect, (Rect{94, 94, 206, 156}));
    EXPECT_EQ(low[0].alpha, 31);   // 0.12 x 255
    EXPECT_EQ(low[1].rect, (Rect{97, 97, 203, 153}));
    EXPECT_EQ(low[1].alpha, 115);  // 0.45 x 255
    // At the peak the outer ring has grown from 6 to 10 outside the target. Sampling at 2.0 s
    // instead of 0.4 s also checks that the pulse repeats.
    const auto high = spotlight_rings(target, 0.4 + 1.6);  // m = 1, one pulse later
    EXPECT_EQ(high[0].rect, (Rect{90, 90, 210, 160}));
    EXPECT_EQ(high[0].alpha, 77);
    EXPECT_EQ(high[1].alpha, 255);
    EXPECT_EQ(high[0].thickness, 3);
    EXPECT_EQ(high[1].rounding, 6);
}

}  // namespace
}  // namespace qv::app::view
