// The getting-started card: when it shows, what it waits for and its buttons.
#include "app/view/guide_card.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

// Each setup stage maps to a guide step, but the flag in the second argument overrides the stage:
// with it set, even NoAdapter gives the demo step.
TEST(GuideCard, StepsFollowTheBenchUntilTheDemoShows) {
    EXPECT_EQ(guide_step(backends::SetupProgress::Scanning, false), 6);
    EXPECT_EQ(guide_step(backends::SetupProgress::IdcodeMismatch, false), 3);
    EXPECT_EQ(guide_step(backends::SetupProgress::NoAdapter, true), DEMO_GUIDE_STEP);
    // Step indices count from 0 while the titles count from 1, so index 0 carries the title "1.
    // ..." and the demo's text sits at index 7, after the capture step at 6.
    EXPECT_EQ(guide_step_text(0).title, "1. Connect USB cable / install driver");
    EXPECT_EQ(guide_step_text(6).next_action, "Capturing. Check the received samples.");
    EXPECT_EQ(guide_step_text(7).title, "Demo: synthetic waveform, no hardware");
    EXPECT_EQ(guide_control(3), GuideControl::FileMenu);
    EXPECT_EQ(guide_control(4), GuideControl::FileMenu);
    EXPECT_EQ(guide_control(1), GuideControl::PrimaryButton);
    EXPECT_EQ(guide_control(5), GuideControl::PrimaryButton);
}

TEST(GuideCard, ShownOnlyWhereNothingCoversIt) {
    // The baseline is a state in which the card shows. Each case below starts from it, so a false
    // result can be put down to the field that the case changes.
    const GuideCardInputs shown{.guide_open = true, .tab = CentralTab::Device, .target_recorded = true};
    EXPECT_TRUE(guide_card_shown(shown));
    struct Case {
        const char* what;
        GuideCardInputs in;
        bool shown;
    };
    // Works on a copy, so one case's change cannot leak into the next.
    auto with = [&](auto change) {
        GuideCardInputs in = shown;
        change(in);
        return in;
    };
    // The setup page hides the card only together with the Waveform tab, which is why that case
    // sets two fields. The same flag on the baseline's Device tab leaves the card up.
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

// For step 2, going busy turns off the last two buttons and leaves the first two as they were. The
// idle rows show that those first two depend on the step: at step 7 both are off.
TEST(GuideCard, BusyDisablesOnlyTheHardwareButtons) {
    EXPECT_EQ(guide_card_buttons(2, true), (GuideCardButtons{true, false, false, false}));
    EXPECT_EQ(guide_card_buttons(2, false), (GuideCardButtons{true, false, true, true}));
    EXPECT_EQ(guide_card_buttons(4, false), (GuideCardButtons{false, true, true, true}));
    EXPECT_EQ(guide_card_buttons(7, false), (GuideCardButtons{false, false, true, true}));
}

TEST(GuideCard, WaitsOnlyForHardwareWorkOtherThanTheCapture) {
    // A capture is the capture step's own hint; a chain read or a CPU job is waited for.
    EXPECT_FALSE(guide_waiting_line_shown(false, false));
    EXPECT_TRUE(guide_waiting_line_shown(true, false));
    EXPECT_FALSE(guide_waiting_line_shown(true, true));
}

}  // namespace
}  // namespace qv::app::view
