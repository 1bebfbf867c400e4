/*
 * Checks the window's layout, repaint and tab rules with literal numbers: how long to wait before
 * the next frame, where the panels, the drawer handle and the guide go, and which tabs the bar
 * shows. The tests fill a small input struct or pass plain rectangles to free functions and
 * compare what comes back, so no application is started and no state passes from one test to the
 * next. Rectangles read left, top, right, bottom: {0, 872, 1440, 900} is 28 high.
 */
#include "app/view/main_tab_bar.h"
#include "app/view/repaint_rule.h"
#include "app/view/window_layout.h"

#include <gtest/gtest.h>

using namespace qv::app;
using namespace std::chrono_literals;

TEST(RepaintRule, BusyWhileAnythingIsInFlightIdleOtherwise) {
    struct Case {
        const char* name;
        view::RepaintInputs in;
        std::chrono::milliseconds delay;
    };
    // The clock is set before the case's own change, so a case can still clear it. Ages count back
    // from 1,000,000 ms: 990'000 is exactly 10,000 ms old.
    auto with = [](auto set) { view::RepaintInputs in; in.now_unix_ms = 1'000'000; set(in); return in; };
    // A request counts only while the bridge runs, and a stamp ahead of the clock or a missing
    // clock counts as recent. When the 16 ms and 50 ms reasons meet, the shorter delay wins.
    const std::vector<Case> cases = {
        {"idle", with([](auto&) {}), 250ms},
        {"bridge without requests", with([](auto& in) { in.agent_bridge_running = true; }), 250ms},
        {"request exactly 10 s ago", with([](auto& in) { in.agent_bridge_running = true; in.agent_last_request_ms = 990'000; }), 16ms},
        {"request 10.001 s ago", with([](auto& in) { in.agent_bridge_running = true; in.agent_last_request_ms = 989'999; }), 250ms},
        {"request in the future", with([](auto& in) { in.agent_bridge_running = true; in.agent_last_request_ms = 2'000'000; }), 16ms},
        {"clock before 1970", with([](auto& in) { in.agent_bridge_running = true; in.agent_last_request_ms = 5; in.now_unix_ms.reset(); }), 16ms},
        {"request but no bridge", with([](auto& in) { in.agent_last_request_ms = 999'999; }), 250ms},
        {"idcode check", with([](auto& in) { in.idcode_check_job = true; }), 16ms},
        {"scan session", with([](auto& in) { in.scan_session = true; }), 16ms},
        {"scan running", with([](auto& in) { in.scan_running = true; }), 16ms},
        {"saving", with([](auto& in) { in.recording_save_job = true; }), 16ms},
        {"loading", with([](auto& in) { in.recording_load_job = true; }), 16ms},
        {"controller", with([](auto& in) { in.controller_fast_frames = true; }), 16ms},
        {"agent activity shown", with([](auto& in) { in.agent_activity_shown = true; }), 50ms},
        {"agent activity while busy", with([](auto& in) { in.agent_activity_shown = true; in.scan_running = true; }), 16ms},
    };
    for (const auto& c : cases) EXPECT_EQ(next_frame_delay(c.in), c.delay) << c.name;
}

TEST(WindowLayout, FirstFrameMaximisesOnlyWhenTheWindowDoesNotFit) {
    const Rect window{0, 0, 1440, 900};
    EXPECT_TRUE(view::window_needs_maximise({1440, 900}, window));
    EXPECT_FALSE(view::window_needs_maximise({1920, 1080}, window));
    // The same width with 900 of height did not fit, so a 900 high window needs more than its own
    // height.
    EXPECT_FALSE(view::window_needs_maximise({1440, 956}, window));
    EXPECT_TRUE(view::window_needs_maximise({1439, 2000}, window));
}

TEST(WindowLayout, AgreementColumn) {
    EXPECT_EQ(view::agreement_column(1440).width, 720);
    // Half of what the column leaves: (1440 - 720) / 2 = 360. At 740 the same sum gives 10, which
    // is raised to 16.
    EXPECT_EQ(view::agreement_column(1440).margin, 360);
    EXPECT_EQ(view::agreement_column(740).margin, 16);  // never below 16
    EXPECT_EQ(view::agreement_column(500).width, 500);
}

TEST(WindowLayout, SkeletonSizes) {
    view::SkeletonInputs in;
    in.screen = {0, 0, 1440, 900};
    auto r = view::skeleton_rects(in);
    EXPECT_EQ(r.top_toolbar, (Rect{0, 0, 1440, 44}));
    EXPECT_EQ(r.system_log, (Rect{0, 872, 1440, 900}));  // collapsed: 28
    EXPECT_EQ(r.activity_bar, (Rect{0, 44, 52, 872}));
    EXPECT_EQ(r.details, (Rect{1410, 44, 1440, 872}));  // strip: 30
    // The central area gets what the others leave, so the five rectangles cover the screen without
    // gap or overlap.
    EXPECT_EQ(r.central, (Rect{52, 44, 1410, 872}));

    in.system_log_open = true;
    in.system_log_height = 1000;  // dragged past the maximum
    in.details_open = true;
    in.details_width = 100;  // dragged below the minimum
    in.pins_drawer_width = 280;
    r = view::skeleton_rects(in);
    EXPECT_EQ(r.system_log.height(), 340);
    EXPECT_EQ(r.details.width(), 240);
    ASSERT_TRUE(r.pins_drawer.has_value());
    // The left edge is the activity bar's 52, the right 52 + 280 = 332. The bottom is the top of
    // the clamped log, 900 - 340 = 560.
    EXPECT_EQ(*r.pins_drawer, (Rect{52, 44, 332, 560}));
    EXPECT_EQ(r.central.min_x, 332);
}

TEST(WindowLayout, PinsDrawerHandle) {
    // The handle is 14 by 44, ends 2 short of the given right edge and is centred on its height:
    // (44 + 872) / 2 = 458.
    EXPECT_EQ(view::pins_drawer_handle_rect({0, 44, 52, 872}), (Rect{36, 436, 50, 480}));
    EXPECT_TRUE(view::pins_drawer_handle_visible({}));
    view::HandleVisibilityInputs cpu;
    cpu.cpu_page = true;
    EXPECT_FALSE(view::pins_drawer_handle_visible(cpu));
    view::HandleVisibilityInputs settings;
    settings.settings_open = true;
    EXPECT_FALSE(view::pins_drawer_handle_visible(settings));
}

TEST(WindowLayout, FloatingGuideFollowsItsTargetWithinTheScreen) {
    const Rect screen{0, 0, 980, 640};
    // The right edge stops 16 before the screen's, 980 - 16 = 964. The usual gap of 8 under the
    // target would put the top at 78, but it is held at 98.
    EXPECT_EQ(view::floating_guide_rect(screen, {900, 50, 950, 70}, 80), (Rect{634, 98, 964, 178}));
    EXPECT_EQ(view::floating_guide_rect(screen, {0, 200, 10, 220}, 80).min_x, 8);
    EXPECT_EQ(view::floating_guide_rect(screen, {0, 200, 10, 220}, 80).min_y, 228);
    // Too narrow for both bounds: the left bound wins.
    const auto narrow = view::floating_guide_rect({0, 0, 100, 400}, {50, 0, 60, 10}, 10);
    // The width does not shrink below 120, so here the guide runs to 128, past the screen's right
    // edge.
    EXPECT_EQ(narrow.width(), 120);
    EXPECT_EQ(narrow.min_x, 8);
}

TEST(MainTabBar, ShowsTheTabsOfInstalledPackagesInDisplayOrder) {
    auto labels = [](const view::InstalledTabPackages& p) {
        std::vector<std::string> out;
        for (const auto& t : view::visible_main_tabs(p)) out.emplace_back(t.label);
        return out;
    };
    EXPECT_EQ(labels({}), (std::vector<std::string>{"Waveform", "Chip", "Device", "Terminal", "Agent"}));
    // Optional tabs take their own places between the fixed ones instead of being appended, so a
    // tab's index depends on what is installed.
    EXPECT_EQ(labels({true, true, true}),
              (std::vector<std::string>{"Waveform", "Chip", "CPU", "Device", "Terminal", "MCU", "CPU Debug", "Agent"}));
    EXPECT_EQ(view::visible_main_tabs({true, true, true})[2].tab, CentralTab::Cpu);
}
