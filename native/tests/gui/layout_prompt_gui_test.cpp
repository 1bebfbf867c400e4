// "Save the pin layout?" in the real window: a pin of the shown recording is hidden with a real
// click, and File > Load .QM then asks first; Cancel keeps the recording, a second request asks
// again, and "Don't save" goes on to load.
#include "formats/qm/recording_writer.h"
#include "gui/bench_steps.h"
#include "gui/waveform_screen.h"
#include "support/recording_test_support.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test::gui {
namespace {

std::filesystem::path write_three_pin_recording(const std::filesystem::path& dir) {
    model::LoadedWaveform w;
    w.device = make_device({make_pin("A1", "CLK"), make_pin("A2", "DATA"), make_pin("A3", "READY")});
    w.signal_pins = {0, 1, 2};
    for (std::uint64_t i = 0; i < 20; ++i) {
        const auto bit = static_cast<std::uint8_t>(i & 1);
        w.samples.push_back(model::HistorySample{{bit, static_cast<std::uint8_t>(i >> 2 & 1), 1}, {}, i, i * 100});
    }
    w.segments = {{0, 1900, std::nullopt}};
    w.source = "generated-test";
    const auto path = dir / "bench-capture.qm";
    auto written = formats::qm::write_recording_file(path, w);
    EXPECT_TRUE(written.ok()) << written.error().message();
    return path;
}

bool ask_to_load(GuiProgram& gui) { return file_menu(gui, "load_qm"); }

// How many recording loads the log has seen (the one at start-up included).
std::size_t loads(const WidgetSnapshot& s) {
    return static_cast<std::size_t>(
        std::count_if(s.log.begin(), s.log.end(), [](const std::string& l) { return l.starts_with("Loaded 20 waveform samples"); }));
}

TEST(PinLayoutPrompt, ChangedLayoutIsOfferedForSavingBeforeAnotherLoad) {
    const auto dir = fresh_test_dir("gui");
    const auto recording = write_three_pin_recording(dir);
    ProgramOptions options = recording_options(dir, recording);
    options.open_files = recording.string();
    auto started = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(open_waveform_tab(gui, 3));

    // Unchanged: Load .QM goes straight to the file, without a question.
    ASSERT_TRUE(gui.wait_for("the start-up load logged", [](const WidgetSnapshot& s) { return loads(s) == 1; }));
    ASSERT_TRUE(ask_to_load(gui));
    ASSERT_TRUE(gui.wait_for("the same recording loaded again", [](const WidgetSnapshot& s) { return loads(s) == 2; }));
    EXPECT_FALSE(gui.widgets().widget("layout_prompt"));

    // DATA leaves the waveform through its "W" box in the "All" list.
    ASSERT_TRUE(gui.click("pins.scope.all"));
    ASSERT_TRUE(gui.click("pins.row.1.visible"));
    ASSERT_TRUE(gui.wait_for("DATA hidden", [](const WidgetSnapshot& s) { return s.value("pins.pin.1.visible") == 0.0; }));

    ASSERT_TRUE(ask_to_load(gui));
    ASSERT_TRUE(gui.wait_for_widget("layout_prompt.dont_save"));
    gui.screenshot("pin-layout-prompt");

    ASSERT_TRUE(gui.click("layout_prompt.cancel"));
    ASSERT_TRUE(gui.wait_for("the prompt gone, DATA still hidden", [](const WidgetSnapshot& s) {
        return !s.widget("layout_prompt") && s.value("pins.pin.1.visible") == 0.0 && loads(s) == 2;
    }));

    ASSERT_TRUE(ask_to_load(gui));
    ASSERT_TRUE(gui.click("layout_prompt.dont_save"));
    // The file's own layout comes back with the recording.
    ASSERT_TRUE(gui.wait_for("the recording loaded over the changed layout", [](const WidgetSnapshot& s) {
        return !s.widget("layout_prompt") && s.value("pins.pin.1.visible") == 1.0 && loads(s) == 3;
    }));
}

}  // namespace
}  // namespace qv::test::gui
