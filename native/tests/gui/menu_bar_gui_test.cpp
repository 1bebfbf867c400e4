// The menu bar as a person uses it: each menu opens under a real click, the View menu's
// Language submenu switches the whole window to Traditional Chinese and back, and Help opens
// the Environment Check window, whose check runs and shows its report. Screenshots of the open
// menus, the setup guide and the window stay in the test's folder.
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qv::test::gui {
namespace {


// Opens a menu by its button and waits for one of its entries.
bool open_menu(GuiProgram& gui, std::string_view button, std::string_view entry) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!gui.click(button)) return false;
        if (gui.poll_for([&](const WidgetSnapshot& s) { return drawn(s, entry); }, std::chrono::seconds(3))) return true;
    }
    return false;
}

// A click outside the menu closes it; the empty margin above the setup guide takes it.
void close_menu(GuiProgram& gui, std::string_view entry) {
    const auto page = gui.wait_for_widget("setup.page");
    if (!page) return;
    gui.click_at(page->x0 + 12, page->y0 + 12);
    gui.wait_for("the menu closed", [&](const WidgetSnapshot& s) { return !drawn(s, entry); });
}

// View > Language > the given option; submenus open when the pointer rests on them, and one
// drawn for the first time takes its place a frame later, so the steps are tried again.
bool choose_language(GuiProgram& gui, std::string_view option, double value) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!open_menu(gui, "menu.view", "menu.view.language")) continue;
        const auto language = gui.wait_for_widget("menu.view.language");
        if (!language) continue;
        gui.move_to(language->centre_x() - 10, language->centre_y());
        gui.move_to(language->centre_x(), language->centre_y());
        if (!gui.poll_for([&](const WidgetSnapshot& s) { return drawn(s, option); }, std::chrono::seconds(3))) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto box = gui.wait_for_widget(option);
        if (!box) continue;
        gui.screenshot("language_menu");  // each language named in its own script
        // Along the submenu's row first, so the pointer does not cross another entry.
        gui.move_to(box->centre_x(), language->centre_y());
        gui.click_at(box->centre_x(), box->centre_y());
        if (gui.poll_for([&](const WidgetSnapshot& s) { return s.value("ui.language") == value; }, std::chrono::seconds(3))) {
            return true;
        }
        close_menu(gui, "menu.view.logs");
    }
    return false;
}

TEST(MenuBar, MenusOpenLanguageSwitchesAndEnvironmentCheckReports) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start({.dir = dir});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();

    // A fresh start shows the setup guide with the first step current.
    ASSERT_TRUE(gui.wait_for("the setup guide", [](const WidgetSnapshot& s) {
        return drawn(s, "setup.page") && s.value("setup.step1.current") == 1 && drawn(s, "setup.step1.environment_check");
    }));
    EXPECT_EQ(gui.widgets().value("setup.step2.current"), 0);
    gui.screenshot("setup_guide");

    // File: no capture, so everything but nothing to save is offered; the waveform is empty.
    ASSERT_TRUE(open_menu(gui, "menu.file", "menu.file.load_qm"));
    const auto file = gui.widgets();
    for (const char* entry : {"menu.file.import_bsdl", "menu.file.apply_lpf", "menu.file.save_qm"})
        EXPECT_TRUE(drawn(file, entry)) << entry;
    EXPECT_FALSE(drawn(file, "menu.file.import_topjtag")) << "the package is not installed";
    gui.screenshot("file_menu");
    close_menu(gui, "menu.file.load_qm");

    ASSERT_TRUE(open_menu(gui, "menu.view", "menu.view.logs"));
    EXPECT_TRUE(drawn(gui.widgets(), "menu.view.pin_panel"));
    EXPECT_TRUE(drawn(gui.widgets(), "bus_menu"));
    gui.screenshot("view_menu");
    close_menu(gui, "menu.view.logs");

    ASSERT_TRUE(open_menu(gui, "menu.measure", "menu.measure.clear_waveform"));
    gui.screenshot("measure_menu");
    close_menu(gui, "menu.measure.clear_waveform");

    // Traditional Chinese: the next frame is drawn in it, and the choice is remembered.
    const auto english_measure_width = gui.widgets().widget("menu.measure")->width();
    ASSERT_TRUE(choose_language(gui, "language.chinese", 1)) << gui.widgets().describe();
    ASSERT_TRUE(gui.wait_for("the Chinese menu titles", [&](const WidgetSnapshot& s) {
        const auto f = s.widget("menu.measure");
        return f && f->width() != english_measure_width;
    }));
    EXPECT_NE(read_file(dir / "lad" / "QuellmarVorn" / "ui-language.json").find("traditional-chinese"), std::string::npos);
    ASSERT_TRUE(open_menu(gui, "menu.file", "menu.file.load_qm"));
    // Every Chinese text has its glyphs, baked at once when the window turned Chinese rather
    // than met one by one as missing characters.
    ASSERT_TRUE(gui.wait_for("the Chinese texts drawn with their glyphs",
                             [](const WidgetSnapshot& s) { return s.value("fonts.missing_glyphs") == 0; }));
    EXPECT_EQ(gui.widgets().value("fonts.extra_glyphs"), 0);
    gui.screenshot("file_menu_chinese");
    close_menu(gui, "menu.file.load_qm");
    gui.screenshot("setup_guide_chinese");

    ASSERT_TRUE(choose_language(gui, "language.english", 0)) << gui.widgets().describe();
    ASSERT_TRUE(gui.wait_for("the English menu titles", [&](const WidgetSnapshot& s) {
        const auto f = s.widget("menu.measure");
        return f && f->width() == english_measure_width;
    }));
    EXPECT_NE(read_file(dir / "lad" / "QuellmarVorn" / "ui-language.json").find("\"english\""), std::string::npos);

    // Help > Environment Check opens the window and its check runs to its six lines.
    ASSERT_TRUE(open_menu(gui, "menu.help", "menu.help.environment_check"));
    gui.screenshot("help_menu");
    ASSERT_TRUE(gui.click("menu.help.environment_check"));
    ASSERT_TRUE(gui.wait_for("the environment report", [](const WidgetSnapshot& s) {
        return drawn(s, "environment.window") && s.value("environment.lines") == 6 &&
               s.value("environment.check_again.enabled") == 1;
    }));
    gui.screenshot("environment_check");

    // Check again runs once more and ends with the report again.
    ASSERT_TRUE(gui.click("environment.check_again"));
    ASSERT_TRUE(gui.wait_for("the second report", [](const WidgetSnapshot& s) {
        return s.value("environment.lines") == 6 && s.value("environment.check_again.enabled") == 1;
    }));
    EXPECT_TRUE(gui.running());
}

// File > Settings… opens the Settings window; Help > Setup Guide brings the guide back on the
// Waveform tab from another tab, with a Close that hands the tab back.
TEST(MenuBar, SettingsAndSetupGuideOpenFromTheMenus) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start({.dir = dir});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(gui.wait_for_widget("setup.page"));

    ASSERT_TRUE(open_menu(gui, "menu.file", "menu.file.settings"));
    gui.screenshot("file_menu_settings");
    ASSERT_TRUE(gui.click("menu.file.settings"));
    const auto settings = gui.wait_for_widget("settings.window");
    ASSERT_TRUE(settings);
    gui.click_at(settings->x1 - 14, settings->y0 + 10);
    ASSERT_TRUE(gui.wait_for("the Settings window closed", [](const WidgetSnapshot& s) { return !drawn(s, "settings.window"); }));

    ASSERT_TRUE(gui.click("tab.device"));
    ASSERT_TRUE(gui.wait_for("the Device page", [](const WidgetSnapshot& s) { return !drawn(s, "setup.page"); }));
    ASSERT_TRUE(open_menu(gui, "menu.help", "menu.help.setup_guide"));
    ASSERT_TRUE(gui.click("menu.help.setup_guide"));
    ASSERT_TRUE(gui.wait_for("the guide with its Close", [](const WidgetSnapshot& s) {
        return drawn(s, "setup.page") && drawn(s, "setup.close");
    }));
    gui.screenshot("setup_guide_from_help");
    ASSERT_TRUE(gui.click("setup.close"));
    ASSERT_TRUE(gui.wait_for("the guide closed", [](const WidgetSnapshot& s) { return !drawn(s, "setup.close"); }));
    EXPECT_TRUE(gui.running());
}

// File > Export .VCD… and Export .CSV… write the current view as the converter's buttons do.
// With nothing to export they are greyed and their hover text says what to do first; with the
// demo's waveform shown each asks where to save and writes its file. In both languages.
TEST(MenuBar, FileMenuExportsTheCurrentView) {
    const auto top = fresh_test_dir("gui");
    for (const auto language : {i18n::UiLanguage::English, i18n::UiLanguage::TraditionalChinese}) {
        const std::string suffix = language == i18n::UiLanguage::English ? "en" : "zh";
        const auto dir = top / suffix;
        std::filesystem::create_directories(dir);
        const auto vcd = dir / "view.vcd", csv = dir / "view.csv";
        auto started = ProgramFixture::start({.dir = dir, .language = language, .save_files = vcd.string() + ":" + csv.string()});
        ASSERT_TRUE(started.ok()) << started.error();
        GuiProgram& gui = started.value()->program();
        ASSERT_TRUE(gui.wait_for_widget("setup.page"));

        ASSERT_TRUE(open_menu(gui, "menu.file", "menu.file.export_vcd"));
        const auto menu = gui.wait_for("both exports greyed", [](const WidgetSnapshot& s) {
            return s.value("menu.file.export_vcd.enabled") == 0 && s.value("menu.file.export_csv.enabled") == 0;
        });
        ASSERT_TRUE(menu);
        const auto entry = *menu->widget("menu.file.export_vcd");
        gui.move_to(entry.centre_x() - 4, entry.centre_y());
        gui.move_to(entry.centre_x(), entry.centre_y());
        ASSERT_TRUE(gui.wait_for("the greyed entry's hover text", [](const WidgetSnapshot& s) { return drawn(s, "menu.file.export_vcd.tooltip"); }));
        gui.screenshot("file_menu_nothing_to_export_" + suffix);
        // A greyed entry does nothing when clicked.
        gui.click_at(entry.centre_x(), entry.centre_y());
        ASSERT_TRUE(gui.wait_for_frames(5));
        EXPECT_FALSE(std::filesystem::exists(vcd));
        close_menu(gui, "menu.file.export_vcd");

        ASSERT_TRUE(gui.wait_for("Start Demo offered", [](const WidgetSnapshot& s) { return s.value("setup.start_demo.enabled") == 1; }));
        ASSERT_TRUE(gui.click("setup.start_demo"));
        const auto support = gui.wait_for_settled_widget("support.window");
        ASSERT_TRUE(support);
        gui.click_at(support->x1 - 14, support->y0 + 10);
        ASSERT_TRUE(gui.wait_for("the demo's waveform", [](const WidgetSnapshot& s) {
            return drawn(s, "waveform.plot") && !drawn(s, "support.window");
        }));

        for (const auto& [entry_name, target] : {std::pair{"menu.file.export_vcd", vcd}, std::pair{"menu.file.export_csv", csv}}) {
            const std::string name = entry_name;
            const auto file = target;  // clang 14's lambdas cannot capture a structured binding
            ASSERT_TRUE(open_menu(gui, "menu.file", name));
            ASSERT_TRUE(gui.wait_for("the export offered", [&](const WidgetSnapshot& s) { return s.value(name + ".enabled") == 1; }));
            if (file == vcd) gui.screenshot("file_menu_exports_" + suffix);
            ASSERT_TRUE(gui.click(name));
            ASSERT_TRUE(gui.wait_for("the exported file", [&](const WidgetSnapshot& s) {
                return std::filesystem::exists(file) && !s.log.empty() && s.log.back().find(file.filename().string()) != std::string::npos;
            })) << file;
        }
        EXPECT_NE(read_file(vcd).find("$enddefinitions"), std::string::npos);
        EXPECT_GT(read_file(csv).size(), 100u);
        EXPECT_TRUE(gui.running());
    }
}

}  // namespace
}  // namespace qv::test::gui
