// The getting-started card: when it shows, where it sits and its buttons.
#include "app/view/guide_card.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

TEST(GuideCard, StepsFollowTheBenchUntilTheDemoShows) {
    EXPECT_EQ(guide_step(backends::SetupProgress::Scanning, false), 6);
    EXPECT_EQ(guide_step(backends::SetupProgress::IdcodeMismatch, false), 3);
    EXPECT_EQ(guide_step(backends::SetupProgress::NoAdapter, true), DEMO_GUIDE_STEP);
    EXPECT_EQ(guide_step_text(0).title, "1. Connect USB cable / install driver");
    EXPECT_EQ(guide_step_text(6).next_action, "Capturing. Check the received samples.");
    EXPECT_EQ(guide_step_text(7).title, "Demo: synthetic waveform, no hardware");
    EXPECT_EQ(guide_control(3), GuideControl::FileMenu);
    EXPECT_EQ(guide_control(4), GuideControl::FileMenu);
    EXPECT_EQ(guide_control(1), GuideControl::PrimaryButton);
    EXPECT_EQ(guide_control(5), GuideControl::PrimaryButton);
}

TEST(GuideCard, ShownOnlyWhereNothingCoversIt) {
    const GuideCardInputs shown{.guide_open = true, .tab = CentralTab::Device, .target_recorded = true};
    EXPECT_TRUE(guide_card_shown(shown));
    struct Case {
        const char* what;
        GuideCardInputs in;
        bool shown;
    };
    auto with = [&](auto change) {
        GuideCardInputs in = shown;
        change(in);
        return in;
    };
    const Case cases[] = {
        {"closed", with([](auto& in) { in.guide_open = false; }), false},
        {"tour", with([](auto& in) { in.tour_running = true; }), false},
        {"settings open", with([](auto& in) { in.other_window_open = true; }), false},
        {"no target", with([](auto& in) { in.target_recorded = false; }), false},
        {"terminal", with([](auto& in) { in.tab = CentralTab::Terminal; }), false},
        {"mcu", with([](auto& in) { in.tab = CentralTab::Mcu; }), false},
        {"cpu debug", with([](auto& in) { in.tab = CentralTab::CpuDebug; }), false},
        {"setup page", with([](auto& in) { in.tab = CentralTab::Waveform, in.setup_page_shown = true; }), false},
        {"setup page elsewhere", with([](auto& in) { in.setup_page_shown = true; }), true},
        {"waveform", with([](auto& in) { in.tab = CentralTab::Waveform; }), true},
    };
    for (const Case& c : cases) EXPECT_EQ(guide_card_shown(c.in), c.shown) << c.what;
}

TEST(GuideCard, BusyDisablesOnlyTheHardwareButtons) {
    EXPECT_EQ(guide_card_buttons(2, true), (GuideCardButtons{true, false, false, false}));
    EXPECT_EQ(guide_card_buttons(2, false), (GuideCardButtons{true, false, true, true}));
    EXPECT_EQ(guide_card_buttons(4, false), (GuideCardButtons{false, true, true, true}));
    EXPECT_EQ(guide_card_buttons(7, false), (GuideCardButtons{false, false, true, true}));
}

TEST(GuideCard, PlacedUnderTheTargetInsideTheWindow) {
    struct Case {
        float left, right;
        Rect target;
        GuideCardPlacement place;
    };
    const Case cases[] = {
        {0, 1600, {100, 20, 180, 48}, {100, 98, 330}},      // a low target: the top edge stays below 90
        {0, 1600, {1500, 200, 1560, 228}, {1254, 236, 330}},  // the right edge keeps 16 px inside
        {0, 1600, {2, 200, 30, 228}, {8, 236, 330}},
        {0, 140, {60, 200, 90, 228}, {8, 236, 120}},         // narrower than 144 px: 120 px at L + 8
        {0, 300, {60, 200, 90, 228}, {8, 236, 276}},
    };
    for (const Case& c : cases) {
        const GuideCardPlacement p = guide_card_placement(c.left, c.right, c.target);
        EXPECT_FLOAT_EQ(p.x, c.place.x) << c.right << " " << c.target.min_x;
        EXPECT_FLOAT_EQ(p.y, c.place.y) << c.right << " " << c.target.min_x;
        EXPECT_FLOAT_EQ(p.width, c.place.width) << c.right << " " << c.target.min_x;
    }
}

}  // namespace
}  // namespace qv::app::view
