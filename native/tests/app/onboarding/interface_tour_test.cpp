// The interface tour through whole frames: which element each stop rings, how the card's
// buttons move it, the record its end writes and what that record does at the next start.
#include "app/main_app.h"
#include "app/panels/panel_sources.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/menu/menu_actions.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/tour_record.h"
#include "support/fake_frame.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace qv::app {
namespace {

using namespace std::chrono_literals;
using view::TourAction;
using view::TourStop;

// The four numbers are left, top, right and bottom: the activity bar ends at x 52, where the Pins
// drawer begins, and both end at y 872, where the system log begins. No two rectangles are equal,
// so comparing a hint's target tells which element was ringed.
constexpr Rect ACTIVITY_BAR{0, 44, 52, 872};
constexpr Rect PINS_DRAWER{52, 44, 332, 872};
constexpr Rect RESOLUTION{900, 8, 1010, 36};
constexpr Rect DETAILS{1410, 44, 1440, 872};
constexpr Rect SYSTEM_LOG{0, 872, 1440, 900};

// Records the skeleton's rectangles as the real panels do (the Pins drawer only while it is
// open and not on the CPU page) and answers the tour's card with scripted presses.
class TourPainter : public FramePainter {
public:
    // Set to false, the painter leaves the readout's rectangle unwritten, which stands for an
    // element that was not drawn in that frame.
    bool record_resolution = true;
    std::deque<TourAction> presses;
    std::vector<TourHint> hints;

    void agreement_page(PanelSources&, FrameContext&, AgreementColumn) override {}
    void main_window_panels(PanelSources& app, FrameContext&) override {
        auto& rects = app.window.layout_rects();
        rects.activity_bar = ACTIVITY_BAR;
        if (app.window.pins_drawer_open() && app.window.central_tab() != CentralTab::Cpu) rects.pins_drawer = PINS_DRAWER;
        if (record_resolution) rects.resolution_readout = RESOLUTION;
        rects.details = DETAILS;
        rects.system_log = SYSTEM_LOG;
    }
    void pins_drawer_handle(PanelSources&, FrameContext&, Rect) override {}
    // Runs only in frames where the tour shows its card, so an untouched `hints` means that no
    // card was shown. One scripted press is used up per call.
    TourAction interface_tour_hint(FrameContext&, const TourHint& hint) override {
        hints.push_back(hint);
        if (presses.empty()) return TourAction::None;
        const auto press = presses.front();
        presses.pop_front();
        return press;
    }
    void windows_after_layout(PanelSources&, FrameContext&) override {}
};

class InterfaceTour : public ::testing::Test {
protected:
    // Each start reads this same folder, so the acceptance has to be on disk before the first one.
    // A failed ASSERT here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(onboarding::save_acceptance(dir_.path() / "agreement.json", 1).ok()); }

    // A second call acts as a restart: the new app shares nothing with the earlier one but the
    // files in the folder.
    MainApp start() {
        StartupInputs inputs;
        inputs.per_user_folder = dir_.path();
        return MainApp::create(inputs);
    }
    std::filesystem::path record() const { return dir_.path() / "ui-tour.json"; }
    // One frame with the given press on the card; the hint it showed, if any.
    std::optional<TourHint> frame(MainApp& app, TourAction press = TourAction::None) {
        // Replaces the whole queue, so a press that was not taken in a paused frame cannot leak
        // into the next one.
        painter_.presses = {press};
        painter_.hints.clear();
        frame_.repaints.clear();
        app.update(frame_, painter_);
        if (painter_.hints.empty()) return std::nullopt;
        // The hint is stored before its press is answered, so `frame(app, Next)` returns the stop
        // that was on screen, not the one the press leads to.
        return painter_.hints.back();
    }
    // The reference points into the app's own log, so it needs a living app and at least one
    // entry.
    const activity::ActivityLogEntry& last_log(const MainApp& app) const {
        return app.services().activity().activity_log.entries.back();
    }

    test::TempFolder dir_;
    test::FakeFrame frame_;
    TourPainter painter_;
};

TEST_F(InterfaceTour, FirstStartWalksEveryStopAndTheRecordEndsItAtTheNextStart) {
    auto app = start();
    ASSERT_EQ(app.onboarding().tour_step(), 0u);
    // Starts closed, so the drawer's rectangle as first target shows that the tour opened it
    // before the panels were painted: the painter records it only while it is open.
    app.window().set_pins_drawer_open(false);
    app.window().show_tab(CentralTab::Device);

    struct Stop {
        TourStop stop;
        Rect target;
    };
    // The last target has no rectangle from the painter. It is measured from the right edge at
    // 1440: 1440 - 376 = 1064 to 1440 - 36 = 1404.
    const Stop stops[] = {
        {TourStop::PinsDrawer, PINS_DRAWER},  // the tour opened the drawer to show it
        {TourStop::Resolution, RESOLUTION},
        {TourStop::DetailsDrawer, DETAILS},
        {TourStop::SystemLog, SYSTEM_LOG},
        {TourStop::AgentActivity, Rect{1440 - 376, 48, 1440 - 36, 72}},
    };
    // Stops 0 to 3 are left with Next and stop 4 gets no press, so the tour still stands on its
    // last stop after the loop.
    for (std::size_t i = 0; i < std::size(stops); ++i) {
        const auto shown = frame(app, i + 1 < std::size(stops) ? TourAction::Next : TourAction::None);
        ASSERT_TRUE(shown) << i;
        EXPECT_EQ(shown->stop, stops[i].stop) << i;
        EXPECT_EQ(shown->position, i);
        EXPECT_EQ(shown->count, 5u);
        EXPECT_EQ(shown->target, stops[i].target) << i;
        EXPECT_EQ(frame_.repaints.front(), 50ms) << "the ring pulses";
    }
    EXPECT_TRUE(app.window().pins_drawer_open());
    EXPECT_FALSE(std::filesystem::exists(record())) << "nothing is written while the tour runs";

    // Back steps once; the last stop's button ends the tour.
    EXPECT_EQ(frame(app, TourAction::Back)->stop, TourStop::AgentActivity);
    // The Back above was pressed on stop 4, so this frame shows stop 3. Its Next leads to stop 4
    // again, where the following Next ends the tour.
    EXPECT_EQ(frame(app, TourAction::Next)->stop, TourStop::SystemLog);
    EXPECT_EQ(frame(app, TourAction::Next)->stop, TourStop::AgentActivity);
    EXPECT_FALSE(app.onboarding().tour_step().has_value());
    EXPECT_TRUE(app.window().setup_guide_active());
    EXPECT_FALSE(app.window().setup_guide_requested()) << "the guide page stands in for an empty waveform, not for the Device page";
    EXPECT_EQ(app.window().central_tab(), CentralTab::Device);
    // The whole text is compared, so a change of key order, indentation or line ends in the record
    // fails here.
    EXPECT_EQ(test::read_file(record()), "{\n  \"schema\": \"quellmar.ui-tour/v1\",\n  \"tour_version\": \"2026-10-12\",\n"
                                         "  \"finished_unix_ms\": 1800000000000\n}");
    EXPECT_FALSE(frame(app).has_value());

    // The next start shows no tour; Help > Interface Tour runs it again from its first stop.
    auto restarted = start();
    EXPECT_FALSE(restarted.onboarding().tour_step().has_value());
    EXPECT_FALSE(frame(restarted).has_value());
    restarted.menu().run(view::MenuAction::InterfaceTour);
    EXPECT_EQ(frame(restarted)->stop, TourStop::PinsDrawer);
}

TEST_F(InterfaceTour, SkipOnAnyStopEndsTheTourAsFinishingDoes) {
    for (std::size_t stop = 0; stop < view::TOUR_STOP_COUNT; ++stop) {
        // The previous round's Skip wrote a record that would keep the tour from starting. In the
        // first round there is no file, which `remove` accepts.
        std::filesystem::remove(record());
        auto app = start();
        app.onboarding().set_tour_step(stop);
        // Cleared first, so the true expected below can only come from the end of the tour.
        app.window().set_setup_guide_requested(false);
        ASSERT_TRUE(frame(app, TourAction::Skip)) << stop;
        EXPECT_FALSE(app.onboarding().tour_step().has_value()) << stop;
        EXPECT_TRUE(app.window().setup_guide_requested()) << stop;
        // A fresh app over the same folder shows that Skip wrote a record which the next start
        // accepts.
        EXPECT_FALSE(start().onboarding().tour_step().has_value()) << stop;
    }
}

// Run again from the Help menu over a waveform with samples, or on another tab, the tour ends
// with the guide open and leaves the user where they were: its page does not hide the waveform.
TEST_F(InterfaceTour, EndingOverAWaveformOrOnAnotherTabKeepsWhatWasShown) {
    const struct {
        const char* what;
        bool waveform_with_samples;
        CentralTab tab;
    } cases[] = {{"the demo's waveform", true, CentralTab::Waveform}, {"the Terminal tab", false, CentralTab::Terminal}};
    for (const auto& c : cases) {
        std::filesystem::remove(record());
        auto app = start();
        if (c.waveform_with_samples) app.onboarding().generate_performance_fixture();
        // An open Demo / Support panel pauses the tour, and the Skip below would then not be
        // taken.
        app.onboarding().set_support_panel_open(false);
        // Selected after the samples are made, so the case's tab is the one showing when the tour
        // ends.
        app.window().show_tab(c.tab);
        app.window().set_setup_guide_requested(false);
        app.onboarding().set_tour_step(0);
        ASSERT_TRUE(frame(app, TourAction::Skip)) << c.what;
        EXPECT_FALSE(app.onboarding().tour_step().has_value()) << c.what;
        // Active and requested are separate states: the guide is open here, but its page is not
        // asked to take the place of what is shown.
        EXPECT_TRUE(app.window().setup_guide_active()) << c.what;
        EXPECT_FALSE(app.window().setup_guide_requested()) << c.what;
        EXPECT_EQ(app.window().central_tab(), c.tab) << c.what;
    }
}

TEST_F(InterfaceTour, AStopWhoseElementWasNotDrawnWaitsForIt) {
    auto app = start();
    app.onboarding().set_tour_step(1);
    painter_.record_resolution = false;
    // Without a card nobody reads the press, so the Next is lost and the position stays at 1.
    EXPECT_FALSE(frame(app, TourAction::Next).has_value());
    EXPECT_EQ(frame_.repaints.front(), 0ms) << "asks for the next frame at once";
    EXPECT_EQ(app.onboarding().tour_step(), 1u);
    painter_.record_resolution = true;
    EXPECT_EQ(frame(app)->target, RESOLUTION);
}

// A window over the panels pauses the tour: no ring and no card, no press taken, and the same
// stop once the window closes.
TEST_F(InterfaceTour, AnOpenWindowPausesTheTourAtItsStop) {
    // Each entry opens and closes its window through one function, so all four go through the same
    // steps below.
    const std::pair<const char*, std::function<void(MainApp&, bool)>> windows[] = {
        {"Demo / Support", [](MainApp& a, bool open) { a.onboarding().set_support_panel_open(open); }},
        {"Extensions", [](MainApp& a, bool open) { a.window().set_extensions_open(open); }},
        {"Settings", [](MainApp& a, bool open) { a.window().set_settings_open(open); }},
        {"Environment Check", [](MainApp& a, bool open) { a.window().set_environment_window_open(open); }},
    };
    for (const auto& [what, open] : windows) {
        auto app = start();
        app.onboarding().set_tour_step(2);
        open(app, true);
        EXPECT_FALSE(frame(app, TourAction::Next).has_value()) << what;
        // Both presses are tried because they would fail differently: Next would move the tour to
        // 3, Skip would end it.
        EXPECT_FALSE(frame(app, TourAction::Skip).has_value()) << what;
        EXPECT_EQ(app.onboarding().tour_step(), 2u) << what;
        open(app, false);
        const auto shown = frame(app);
        ASSERT_TRUE(shown) << what;
        EXPECT_EQ(shown->position, 2u) << what;
    }
}

TEST_F(InterfaceTour, TheCpuPageKeepsItsDrawerClosedAndTheStopRingsTheActivityBar) {
    auto app = start();
    app.window().set_pins_drawer_open(false);
    app.window().show_tab(CentralTab::Cpu);
    // Stop 0 rings the Pins drawer on other tabs. Here the painter records no drawer, and the tour
    // falls back to the activity bar beside it.
    const auto shown = frame(app);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(app.window().pins_drawer_open());
    EXPECT_EQ(shown->target, ACTIVITY_BAR);
}

TEST_F(InterfaceTour, APositionPastTheEndEndsTheTourInItsFirstFrame) {
    auto app = start();
    // Valid positions are 0 to 4. With 7 there is no stop to show, so the tour ends without a card
    // and still writes its record.
    app.onboarding().set_tour_step(7);
    EXPECT_FALSE(frame(app).has_value());
    EXPECT_FALSE(app.onboarding().tour_step().has_value());
    EXPECT_TRUE(std::filesystem::exists(record()));
}

TEST_F(InterfaceTour, ADamagedRecordRunsTheTourAndStaysUntilTheTourEnds) {
    test::write_file(record(), "{\"schema\": \"quellmar.ui-tour/v1\", \"tour_ver");
    auto app = start();
    ASSERT_EQ(app.onboarding().tour_step(), 0u);
    // Moves on to stop 1 without touching the damaged file; only the Skip below replaces it.
    frame(app, TourAction::Next);
    EXPECT_EQ(test::read_file(record()), "{\"schema\": \"quellmar.ui-tour/v1\", \"tour_ver");
    frame(app, TourAction::Skip);
    EXPECT_FALSE(start().onboarding().tour_step().has_value());
}

TEST_F(InterfaceTour, ARecordThatCannotBeWrittenIsLoggedAndTheTourReturnsAtTheNextStart) {
    // The per-user folder is a file: no record can be made inside it.
    test::write_file(dir_.path() / "blocked", "");
    auto app = start();
    // Redirects this app only. The start further down uses the default path again, where no record
    // was written, and so begins at stop 0.
    app.onboarding().set_tour_file(dir_.path() / "blocked" / "ui-tour.json");
    frame(app, TourAction::Skip);
    EXPECT_FALSE(app.onboarding().tour_step().has_value());
    EXPECT_TRUE(app.window().setup_guide_requested());
    EXPECT_EQ(last_log(app).level, activity::LogLevel::Warning);
    // The tail is the system's own text for error 20, as Linux words it when a path runs through a
    // plain file.
    EXPECT_EQ(last_log(app).message, "Could not remember that the interface tour was shown: Not a directory (os error 20)");
    EXPECT_EQ(start().onboarding().tour_step(), 0u);

    // Without a per-user folder nothing is written and nothing is logged.
    const auto lines = app.services().activity().activity_log.entries.size();
    app.onboarding().set_tour_file(std::nullopt);
    // The failed write had already ended the tour, so it has to be started again before there is a
    // card to skip.
    app.menu().run(view::MenuAction::InterfaceTour);
    frame(app, TourAction::Skip);
    EXPECT_FALSE(app.onboarding().tour_step().has_value());
    EXPECT_EQ(app.services().activity().activity_log.entries.size(), lines);
}

}  // namespace
}  // namespace qv::app
