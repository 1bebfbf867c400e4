// The synthetic demo as a person meets it: started from the setup guide and from the First-use &
// Support window, drawn and marked as generated data, refusing a cable while it shows, and ended
// from the window with the setup guide back. Screenshots in both languages stay in the test's
// folder.
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv::test::gui {
namespace {


bool demo_shown(const WidgetSnapshot& s) {
    return drawn(s, "waveform.body") && drawn(s, "status.state=Demo, synthetic data") && !drawn(s, "setup.page");
}

// The window's close box sits at its title bar's right end.
void close_support_window(GuiProgram& gui) {
    const auto window = gui.wait_for_settled_widget("support.window");
    ASSERT_TRUE(window);
    gui.click_at(window->x1 - 14, window->y0 + 10);
    ASSERT_TRUE(gui.wait_for("the support window closed", [](const WidgetSnapshot& s) { return !drawn(s, "support.window"); }));
}

void exit_demo(GuiProgram& gui) {
    ASSERT_TRUE(gui.wait_for("Exit offered", [](const WidgetSnapshot& s) { return s.value("support.exit_demo.enabled") == 1; }));
    ASSERT_TRUE(gui.click("support.exit_demo"));
    ASSERT_TRUE(gui.wait_for("the setup guide back", [](const WidgetSnapshot& s) {
        return drawn(s, "setup.page") && !drawn(s, "status.state=Demo, synthetic data");
    }));
    EXPECT_EQ(gui.widgets().value("support.exit_demo.enabled"), 0);
}

void run_demo_road(GuiProgram& gui, const std::string& language) {
    // From the setup guide's "No board at hand?" row.
    ASSERT_TRUE(gui.wait_for("Start Demo offered", [](const WidgetSnapshot& s) { return s.value("setup.start_demo.enabled") == 1; }));
    ASSERT_TRUE(gui.click("setup.start_demo"));
    ASSERT_TRUE(gui.wait_for("the demo drawn with the support window", [](const WidgetSnapshot& s) {
        return demo_shown(s) && drawn(s, "support.window") && s.value("support.start_demo.enabled") == 0;
    }));
    const auto status = gui.widgets();
    bool generated_line = false;
    for (const auto& [name, box] : status.widgets) generated_line |= name.starts_with("toolbar.status=") && name.find("100,000") != std::string::npos;
    EXPECT_TRUE(generated_line) << status.describe();
    gui.screenshot("demo_from_guide_" + language);

    // With the window closed the guide card shows its demo step, and brings the window back.
    close_support_window(gui);
    ASSERT_TRUE(gui.wait_for("the guide card's demo step", [](const WidgetSnapshot& s) {
        return drawn(s, "guide.card") && s.value("guide.step") == 7;
    }));
    gui.screenshot("demo_guide_card_" + language);

    // A cable cannot be connected over generated data: the window says why.
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("the connect refused", [](const WidgetSnapshot& s) {
        return drawn(s, "support.window") && demo_shown(s);
    }));
    EXPECT_FALSE(drawn(gui.widgets(), "guide.card"));
    close_support_window(gui);
    ASSERT_TRUE(gui.click("guide.demo_support"));
    ASSERT_TRUE(gui.wait_for_widget("support.window"));
    exit_demo(gui);

    // From the window itself, then ended again.
    ASSERT_TRUE(gui.wait_for("Start offered in the window", [](const WidgetSnapshot& s) { return s.value("support.start_demo.enabled") == 1; }));
    ASSERT_TRUE(gui.click("support.start_demo"));
    ASSERT_TRUE(gui.wait_for("the demo from the window", demo_shown));
    ASSERT_TRUE(gui.click("support.generate_preview"));
    ASSERT_TRUE(gui.wait_for_widget("support.preview"));
    gui.screenshot("support_window_" + language);
    exit_demo(gui);
}

TEST(DemoSupport, StartedFromGuideAndWindowMarkedGeneratedAndEnded) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start({.dir = dir});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    run_demo_road(gui, "en");
    EXPECT_TRUE(gui.running());
}

TEST(DemoSupport, TheSameRoadInTraditionalChinese) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start({.dir = dir, .language = i18n::UiLanguage::TraditionalChinese});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(gui.wait_for("the window in Chinese", [](const WidgetSnapshot& s) { return s.value("ui.language") == 1; }));
    run_demo_road(gui, "zh");
    EXPECT_TRUE(gui.running());
}

}  // namespace
}  // namespace qv::test::gui
