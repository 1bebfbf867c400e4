// The interface tour as a new user meets it: after the agreement it rings the Pins drawer, the
// resolution readout, the Details tabs, the system log and the agent rows' band in turn, each
// with its card beside the ringed element, walked with real clicks to "Start hardware setup",
// which shows the setup guide. Restarted, the program remembers the tour; Help > Interface Tour
// runs it again (here in Traditional Chinese) and "Skip tour" ends it. A window opened over a
// stop pauses the tour; after "Start hardware setup" a capture brings its waveform, with the
// getting-started card covering no control. Screenshots in both languages stay in the test's
// folder.
#include "gui/bench_steps.h"
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace qv::test::gui {
namespace {


bool inside(const WidgetBox& inner, const WidgetBox& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

bool overlaps(const WidgetBox& a, const WidgetBox& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

std::optional<WidgetSnapshot> wait_for_stop(GuiProgram& gui, int position) {
    return gui.wait_for("tour stop " + std::to_string(position + 1), [&](const WidgetSnapshot& s) {
        return s.value("tour.position") == position && drawn(s, "tour.card") && drawn(s, "tour.next");
    });
}

// Opens Help and chooses Interface Tour; the menu may need a second click on a loaded machine.
bool start_tour_from_help(GuiProgram& gui) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!gui.click("menu.help")) return false;
        if (!gui.poll_for([](const WidgetSnapshot& s) { return drawn(s, "menu.help.interface_tour"); }, std::chrono::seconds(3)))
            continue;
        if (gui.click("menu.help.interface_tour")) return true;
    }
    return false;
}

TEST(InterfaceTour, WalksEveryStopThenIsRememberedAndRunsAgainFromHelp) {
    const auto dir = fresh_test_dir("gui");
    const auto record = dir / "lad" / "QuellmarVorn" / "ui-tour.json";
    ProgramOptions options;
    options.dir = dir;
    options.window.tour_seen = false;
    {
        auto started = ProgramFixture::start(options);
        ASSERT_TRUE(started.ok()) << started.error();
        GuiProgram& gui = started.value()->program();

        // The element each stop rings: its target holds (or is) that element's named widget.
        const char* elements[] = {"pins.hide_panel", "toolbar.readout", "details.strip.capture", "status.log_toggle", nullptr};
        for (int position = 0; position < 5; ++position) {
            const auto stop = wait_for_stop(gui, position);
            ASSERT_TRUE(stop);
            const auto target = stop->widget("tour.target");
            const auto card = stop->widget("tour.card");
            ASSERT_TRUE(target && card);
            if (elements[position]) {
                const auto element = stop->widget(elements[position]);
                ASSERT_TRUE(element) << elements[position];
                EXPECT_TRUE(inside(*element, *target)) << elements[position];
            } else {
                EXPECT_GT(target->x0, stop->window_width / 2) << "the agent rows' band at the top right";
                EXPECT_LT(target->y1, 100);
            }
            EXPECT_FALSE(overlaps(*card, *target)) << "the card sits beside stop " << position + 1;
            EXPECT_EQ(drawn(*stop, "tour.back"), position > 0);
            gui.screenshot("tour_stop_" + std::to_string(position + 1));
            if (position == 2) {
                // Back once, then on again.
                ASSERT_TRUE(gui.click("tour.back"));
                ASSERT_TRUE(wait_for_stop(gui, 1));
                ASSERT_TRUE(gui.click("tour.next"));
                ASSERT_TRUE(wait_for_stop(gui, 2));
            }
            EXPECT_FALSE(std::filesystem::exists(record));
            ASSERT_TRUE(gui.click("tour.next"));
        }
        // "Start hardware setup" ends the tour on the setup guide and remembers it.
        ASSERT_TRUE(gui.wait_for("the setup guide after the tour", [](const WidgetSnapshot& s) {
            return !drawn(s, "tour.card") && drawn(s, "setup.page") && drawn(s, "setup.close");
        }));
        EXPECT_NE(read_file(record).find("\"tour_version\": \"2026-10-12\""), std::string::npos);
        gui.screenshot("tour_ended_on_the_guide");
    }

    // The next start, in Traditional Chinese: no tour until Help asks for it.
    options.language = i18n::UiLanguage::TraditionalChinese;
    auto started = ProgramFixture::start(options);
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(gui.wait_for_widget("menu.help"));
    ASSERT_TRUE(gui.wait_for_frames(10));
    EXPECT_FALSE(drawn(gui.widgets(), "tour.card")) << "the record ends the tour at start-up";

    ASSERT_TRUE(start_tour_from_help(gui));
    for (int position = 0; position < 4; ++position) {
        ASSERT_TRUE(wait_for_stop(gui, position));
        gui.screenshot("tour_stop_" + std::to_string(position + 1) + "_chinese");
        if (position < 3) ASSERT_TRUE(gui.click("tour.next"));
    }
    ASSERT_TRUE(gui.click("tour.skip"));
    ASSERT_TRUE(gui.wait_for("the tour skipped", [](const WidgetSnapshot& s) {
        return !drawn(s, "tour.card") && drawn(s, "setup.page");
    }));
    gui.screenshot("tour_skipped_chinese");
    EXPECT_TRUE(gui.running());
}

// Help > Demo / Support over a stop: neither the ring nor the card lies across the window, and
// the tour goes on at the same stop once the window closes.
TEST(InterfaceTour, PausesUnderAWindowAndGoesOnWhereItWas) {
    const auto dir = fresh_test_dir("gui");
    for (const auto language : {i18n::UiLanguage::English, i18n::UiLanguage::TraditionalChinese}) {
        const std::string suffix = language == i18n::UiLanguage::English ? "en" : "zh";
        ProgramOptions options;
        options.dir = dir / suffix;
        std::filesystem::create_directories(options.dir);
        options.window.tour_seen = false;
        options.language = language;
        auto started = ProgramFixture::start(options);
        ASSERT_TRUE(started.ok()) << started.error();
        GuiProgram& gui = started.value()->program();

        ASSERT_TRUE(wait_for_stop(gui, 0));
        ASSERT_TRUE(gui.click("tour.next"));
        ASSERT_TRUE(wait_for_stop(gui, 1));
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            if (!gui.click("menu.help")) break;
            if (!gui.poll_for([](const WidgetSnapshot& s) { return drawn(s, "menu.help.demo_support"); }, std::chrono::seconds(3)))
                continue;
            opened = gui.click("menu.help.demo_support");
        }
        ASSERT_TRUE(opened);
        ASSERT_TRUE(gui.wait_for("the tour paused under the window", [](const WidgetSnapshot& s) {
            return drawn(s, "support.window") && !drawn(s, "tour.card") && !drawn(s, "tour.target");
        }));
        ASSERT_TRUE(gui.wait_for_frames(5));
        EXPECT_FALSE(drawn(gui.widgets(), "tour.card"));
        gui.screenshot("tour_paused_under_support_" + suffix);

        const auto window = gui.wait_for_settled_widget("support.window");
        ASSERT_TRUE(window);
        gui.click_at(window->x1 - 14, window->y0 + 10);
        const auto resumed = wait_for_stop(gui, 1);
        ASSERT_TRUE(resumed);
        EXPECT_FALSE(drawn(*resumed, "support.window"));
        gui.screenshot("tour_resumed_" + suffix);
        EXPECT_TRUE(gui.running());
    }
}

#ifdef QV_SIM_CAPTURE
// The named widgets a box lies over, other than the getting-started card's own.
std::vector<std::string> covered_by(const WidgetSnapshot& s, const WidgetBox& card) {
    std::vector<std::string> covered;
    for (const auto& [name, box] : s.widgets) {
        if (name.starts_with("guide.") || box.width() <= 0 || box.height() <= 0) continue;
        if (overlaps(box, card)) covered.push_back(name);
    }
    return covered;
}

// "Start hardware setup" leaves the setup page standing in for the waveform; the user connects,
// imports the BSDL and starts the scan from the toolbar, and the capture's waveform shows without
// the page's Close. The getting-started card, docked at the top of the page, covers no control
// and, during the capture, says so instead of waiting for "the current hardware operation".
TEST(InterfaceTour, HardwareSetupAfterTheTourShowsTheCaptureAndACardThatCoversNothing) {
    const auto dir = fresh_test_dir("gui");
    ProgramOptions options = bench_options(dir, "ft2232h_single_tap.json", cyclone_bsdl().string());
    options.window.tour_seen = false;
    auto started = ProgramFixture::start(options);
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();

    for (int position = 0; position < 5; ++position) {
        ASSERT_TRUE(wait_for_stop(gui, position));
        ASSERT_TRUE(gui.click("tour.next"));
    }
    ASSERT_TRUE(gui.wait_for("the setup page after the tour", [](const WidgetSnapshot& s) {
        return drawn(s, "setup.page") && drawn(s, "setup.close") && !drawn(s, "guide.card");
    }));
    ASSERT_TRUE(connect_import_and_start(gui));
    const auto capturing = gui.wait_for("the capture's waveform and the card", [](const WidgetSnapshot& s) {
        return drawn(s, "waveform.plot") && !drawn(s, "setup.page") && drawn(s, "guide.card") && s.value("guide.step") == 6;
    });
    ASSERT_TRUE(capturing);
    EXPECT_EQ(covered_by(*capturing, *capturing->widget("guide.card")), std::vector<std::string>{}) << capturing->describe();
    for (const char* own : {"guide.close", "guide.demo_support", "guide.environment_check"})
        EXPECT_TRUE(inside(*capturing->widget(own), *capturing->widget("guide.card"))) << own;
    gui.screenshot("hardware_setup_capturing");

    // Still so with the Details drawer open and on the Device page.
    ASSERT_TRUE(gui.click("toolbar.readout"));
    ASSERT_TRUE(gui.click("tab.device"));
    const auto device = gui.wait_for("the card on the Device page", [](const WidgetSnapshot& s) {
        return drawn(s, "guide.card") && drawn(s, "device.scan_chain");
    });
    ASSERT_TRUE(device);
    EXPECT_EQ(covered_by(*device, *device->widget("guide.card")), std::vector<std::string>{}) << device->describe();
    gui.screenshot("hardware_setup_device_page");
    EXPECT_TRUE(gui.running());
}
#endif

}  // namespace
}  // namespace qv::test::gui
