// The package windows' texts in both languages, as a person meets them: the Extensions cards
// with the Install hover text, the Waveform Converter after a VCD source is read through a name
// filter (status line and notes), and the Waveform Compare window (labels and status line).
// Screenshots of each stay in the test's folder to be looked at.
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qv::test::gui {
namespace {

namespace fs = std::filesystem;

// A two-bit vector and a clock at 1.5 µs steps: read through a filter it gives every note the
// converter has (vector expanded, sub-microsecond times, the filter's choice).
constexpr std::string_view kBusVcd =
    "$timescale 1 ns $end\n$scope module top $end\n$var wire 2 ! bus [1:0] $end\n$var wire 1 \" clk $end\n"
    "$upscope $end\n$enddefinitions $end\n#0\nb01 !\n0\"\n#1500\nb10 !\n1\"\n#3000\nb11 !\n0\"\n";

class PackageWindowTexts : public ::testing::TestWithParam<i18n::UiLanguage> {};

TEST_P(PackageWindowTexts, ConverterAndCompareSpeakTheWindowsLanguage) {
    const bool chinese = GetParam() == i18n::UiLanguage::TraditionalChinese;
    const std::string language = chinese ? "zh" : "en";
    const auto dir = fresh_test_dir("gui");
    const fs::path vcd = dir / "bus.vcd";
    write_file(vcd, kBusVcd);
    auto started = ProgramFixture::start({.dir = dir, .language = GetParam(), .open_files = vcd.string()});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(gui.wait_for("the window's language", [&](const WidgetSnapshot& s) { return s.value("ui.language") == (chinese ? 1 : 0); }));

    ASSERT_TRUE(gui.click("side.extensions"));
    const auto install = gui.wait_for_settled_widget("extensions.waveform-converter.install");
    ASSERT_TRUE(install);
    gui.move_to(install->centre_x(), install->centre_y());
    ASSERT_TRUE(gui.wait_for_frames(5));
    gui.screenshot("package-cards-" + language);

    ASSERT_TRUE(gui.click("extensions.waveform-converter.install"));
    ASSERT_TRUE(gui.wait_for_widget("converter.filter"));
    ASSERT_TRUE(gui.click("converter.filter"));
    gui.type_text("bus");
    ASSERT_TRUE(gui.click("converter.choose_source"));
    ASSERT_TRUE(gui.wait_for("the source read", [](const WidgetSnapshot& s) { return s.widget("converter.summary").has_value(); }));
    ASSERT_TRUE(gui.click("converter.output.vcd"));
    ASSERT_TRUE(gui.wait_for_widget("converter.status"));
    ASSERT_TRUE(gui.wait_for_frames(3));
    gui.screenshot("converter-notes-" + language);

    // The Extensions window stays open beside the converter.
    ASSERT_TRUE(gui.wait_for_settled_widget("extensions.waveform-compare.install"));
    ASSERT_TRUE(gui.click("extensions.waveform-compare.install"));
    ASSERT_TRUE(gui.wait_for_widget("compare.status"));
    ASSERT_TRUE(gui.wait_for_frames(3));
    gui.screenshot("compare-window-" + language);
    EXPECT_TRUE(gui.running());
}

INSTANTIATE_TEST_SUITE_P(Languages, PackageWindowTexts,
                         ::testing::Values(i18n::UiLanguage::English, i18n::UiLanguage::TraditionalChinese),
                         [](const ::testing::TestParamInfo<i18n::UiLanguage>& info) {
                             return info.param == i18n::UiLanguage::English ? std::string("English") : std::string("Chinese");
                         });

}  // namespace
}  // namespace qv::test::gui
