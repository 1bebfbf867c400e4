// The Settings window as a person uses it: File > Settings… opens it on General, the tab column
// switches pages, it reopens on the page shown last, a typed interval beyond its range is held
// to it, the Terminal page's boxes change their settings at once, and Browse beside the BSDL
// folder names the folder chosen. Screenshots of each page stay in the test's folder.
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace qv::test::gui {
namespace {


bool open_settings(GuiProgram& gui) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!gui.click("menu.file")) return false;
        if (gui.poll_for([](const WidgetSnapshot& s) { return drawn(s, "menu.file.settings"); }, std::chrono::seconds(3)))
            return gui.click("menu.file.settings") && gui.wait_for_widget("settings.window").has_value();
    }
    return false;
}

}  // namespace

TEST(SettingsWindowGui, TabsPagesAndTypedValues) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start({.dir = dir});
    ASSERT_TRUE(started.ok()) << started.error();
    auto& gui = started.value()->program();

    ASSERT_TRUE(open_settings(gui));
    ASSERT_TRUE(gui.wait_for_widget("settings.workspace.save"));  // General comes first
    gui.screenshot("settings-general");
    for (const char* tab : {"waveform", "terminal", "advanced", "updates"}) {
        ASSERT_TRUE(gui.click("settings.tab." + std::string(tab)));
        ASSERT_TRUE(gui.wait_for_frames(3));
        gui.screenshot("settings-" + std::string(tab));
    }
    ASSERT_TRUE(gui.wait_for_widget("settings.updates.check"));
    ASSERT_TRUE(gui.click("settings.about.licenses"));
    ASSERT_TRUE(gui.wait_for_widget("settings.notices.save"));
    gui.screenshot("settings-notices");

    // 99,999 ms typed into the interval is held to the 60,000 ms the agent's route also allows.
    ASSERT_TRUE(gui.click("settings.tab.capture"));
    const auto at_limit = [](const WidgetSnapshot& s) { return s.value("settings.sample_interval_us") == 60'000'000.0; };
    // Typing starts once the page stands still; a ctrl-click read in a busy frame is given again.
    for (int attempt = 0; attempt < 3 && !at_limit(gui.widgets()); ++attempt) {
        const auto interval = gui.wait_for_settled_widget("settings.sample_interval");
        ASSERT_TRUE(interval);
        gui.modified_click_at(interval->centre_x(), interval->centre_y(), "ctrl");
        gui.key("ctrl+a");
        gui.type_text("99999");
        gui.key("Return");
        gui.poll_for(at_limit, std::chrono::seconds(3));
    }
    ASSERT_TRUE(gui.wait_for("the interval at its limit", at_limit));
    gui.screenshot("settings-capture");

    // The Terminal page's box clears its setting in the same frame.
    ASSERT_TRUE(gui.click("settings.tab.terminal"));
    ASSERT_TRUE(gui.wait_for("macros on", [](const WidgetSnapshot& s) { return s.value("settings.terminal.macros") == 1.0; }));
    ASSERT_TRUE(gui.click("settings.terminal.macros"));
    ASSERT_TRUE(gui.wait_for("macros off", [](const WidgetSnapshot& s) { return s.value("settings.terminal.macros") == 0.0; }));

    // Closed and opened again, the window shows the Terminal page.
    const auto window = gui.wait_for_widget("settings.window");
    ASSERT_TRUE(window);
    gui.click_at(window->x1 - 14, window->y0 + 10);
    ASSERT_TRUE(gui.wait_for("the window closed", [](const WidgetSnapshot& s) { return !drawn(s, "settings.window"); }));
    ASSERT_TRUE(open_settings(gui));
    ASSERT_TRUE(gui.wait_for_widget("settings.terminal.macros"));
    EXPECT_FALSE(gui.widgets().widget("settings.workspace.save"));
}

// Browse beside the BSDL folder opens the folder chooser (answered with the folder a person would
// pick) and the field then names it; in Chinese, as the window shows it.
TEST(SettingsWindowGui, BrowseNamesTheBsdlFolder) {
    const auto dir = fresh_test_dir("gui");
    const auto folder = dir / "bsdl";
    std::filesystem::create_directories(folder);
    ProgramOptions options;
    options.dir = dir;
    options.language = i18n::UiLanguage::TraditionalChinese;
    options.open_files = folder.string();
    auto started = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(started.ok()) << started.error();
    auto& gui = started.value()->program();
    ASSERT_TRUE(gui.wait_for("the window in Chinese", [](const WidgetSnapshot& s) { return s.value("ui.language") == 1; }));

    ASSERT_TRUE(open_settings(gui));
    ASSERT_TRUE(gui.click("settings.tab.capture"));
    ASSERT_TRUE(gui.wait_for("no folder named", [](const WidgetSnapshot& s) { return s.value("settings.bsdl_folder_named") == 0; }));
    ASSERT_TRUE(gui.wait_for_settled_widget("settings.bsdl_folder.browse"));
    ASSERT_TRUE(gui.click("settings.bsdl_folder.browse"));
    ASSERT_TRUE(gui.wait_for("the folder named", [](const WidgetSnapshot& s) { return s.value("settings.bsdl_folder_named") == 1; }));
    const auto field = gui.widgets().widget("settings.bsdl_folder");
    const auto browse = gui.widgets().widget("settings.bsdl_folder.browse");
    ASSERT_TRUE(field && browse);
    EXPECT_LT(field->x1, browse->x0) << "the button stands beside the field";
    gui.screenshot("settings-bsdl-folder-zh");
}

}  // namespace qv::test::gui
