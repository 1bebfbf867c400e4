// The bus editor as a person uses it: the View menu's Bus View opens "New Bus", three pins go
// into the Bus with real clicks, Save Bus logs it, and the waveform shows the Bus as one row.
#include "formats/qm/recording_writer.h"
#include "gui/bench_steps.h"
#include "gui/waveform_screen.h"
#include "support/recording_test_support.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>

namespace qv::test::gui {
namespace {

// D2..D0 count up every 500 µs; OUT stays low. Four waveform rows before any Bus.
std::filesystem::path write_counter_recording(const std::filesystem::path& dir) {
    model::LoadedWaveform w;
    w.device = make_device({make_pin("A1", "D2"), make_pin("A2", "D1"), make_pin("A3", "D0"),
                            make_pin("B1", "OUT", model::PinDirection::Output)});
    w.signal_pins = {0, 1, 2, 3};
    for (std::uint64_t t = 0, i = 0; t <= 10'000; t += 500, ++i) {
        const auto n = i % 8;
        w.samples.push_back(model::HistorySample{
            {static_cast<std::uint8_t>(n >> 2 & 1), static_cast<std::uint8_t>(n >> 1 & 1), static_cast<std::uint8_t>(n & 1), 0}, {}, i, t});
    }
    w.segments = {{0, 10'000, std::nullopt}};
    w.source = "generated-test";
    const auto path = dir / "counter.qm";
    auto written = formats::qm::write_recording_file(path, w);
    EXPECT_TRUE(written.ok()) << written.error().message();
    return path;
}

// Opens the waveform's View menu (from the overflow menu when the toolbar is folded) and in it
// Bus View; submenus open when the pointer rests on them.
bool open_bus_view_menu(GuiProgram& gui) {
    const auto now = gui.widgets();
    if (now.widget("waveform.toolbar.overflow")) {
        if (!gui.click("waveform.toolbar.overflow")) return false;
        const auto view = gui.wait_for_widget("waveform.toolbar.view");
        if (!view) return false;
        gui.move_to(view->centre_x(), view->centre_y());
    } else if (!gui.click("waveform.toolbar.view")) {
        return false;
    }
    const auto bus_view = gui.wait_for_widget("bus_menu");
    if (!bus_view) return false;
    gui.move_to(bus_view->centre_x() - 10, bus_view->centre_y());
    gui.move_to(bus_view->centre_x(), bus_view->centre_y());
    return gui.wait_for_widget("bus_menu.new").has_value();
}


bool log_starts(const WidgetSnapshot& s, const std::string& start) {
    return std::any_of(s.log.begin(), s.log.end(), [&](const std::string& line) { return line.starts_with(start); });
}

bool choose_file_menu_entry(GuiProgram& gui, std::string_view entry) {
    return file_menu(gui, entry.substr(std::string_view("menu.file.").size()));
}

TEST(BusEditorWindow, ANewThreeBitBusBecomesOneWaveformRowAndSurvivesTheWorkspace) {
    const auto dir = fresh_test_dir("gui");
    const auto recording = write_counter_recording(dir);
    const auto workspace = dir / "bench.qmworkspace";
    ProgramOptions options = recording_options(dir, recording);
    options.save_files = workspace.string();
    options.open_files = workspace.string() + ":" + recording.string();
    auto started = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(open_waveform_tab(gui, 4));
    const auto before = gui.widgets();
    EXPECT_EQ(before.value("waveform.bus_rows"), 0.0);
    EXPECT_EQ(before.value("waveform.pin_rows"), 4.0);

    // A submenu drawn for the first time is laid out before it takes the pointer, so on a busy
    // machine the first click can land too early: open the menu again and retry.
    bool editor_open = false;
    for (int attempt = 0; attempt < 3 && !editor_open; ++attempt) {
        if (!open_bus_view_menu(gui)) continue;
        // An idle window draws a few frames a second: give the new submenu time to take its
        // size and place before clicking where it now is.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const auto entry = gui.wait_for_widget("bus_menu.new");
        if (!entry) continue;
        gui.click_at(entry->centre_x(), entry->centre_y());
        editor_open = gui.poll_for([](const WidgetSnapshot& s) { return s.widget("bus_editor.window").has_value(); },
                                   std::chrono::seconds(3))
                          .has_value();
    }
    ASSERT_TRUE(editor_open);
    ASSERT_TRUE(gui.click("bus_editor.name"));
    gui.type_text("DATA");

    // D2, D1, D0 in turn: each leaves the device list and lands at the bottom of the members.
    // A slow frame can miss a click's press; a pin that did not move is picked and added again.
    for (int p = 0; p < 3; ++p) {
        const std::string pin = "bus_editor.device_pin." + std::to_string(p);
        const auto added = [&](const WidgetSnapshot& s) {
            return s.widget("bus_editor.member." + std::to_string(p)).has_value() && !s.widget(pin);
        };
        bool moved = false;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            if (!gui.click(pin) || !gui.click("bus_editor.add")) break;
            moved = gui.poll_for(added, std::chrono::seconds(5)).has_value();
        }
        ASSERT_TRUE(moved) << "member " << p << " was not added";
    }
    gui.screenshot("bus-editor-filled");

    ASSERT_TRUE(save_bus_editor(gui));
    const auto saved = gui.wait_for("the Bus as one row and the log line", [](const WidgetSnapshot& s) {
        return !s.widget("bus_editor.window") && s.value("waveform.bus_rows") == 1.0 && s.value("waveform.pin_rows") == 1.0 &&
               std::count(s.log.begin(), s.log.end(), "Bus DATA configured as 3 bit; save the project to retain it.") == 1;
    });
    ASSERT_TRUE(saved);
    // Two rows on the plot: the Bus first, then OUT.
    EXPECT_TRUE(saved->widget("waveform.row.0"));
    EXPECT_TRUE(saved->widget("waveform.row.1"));
    EXPECT_FALSE(saved->widget("waveform.row.2"));
    gui.screenshot("bus-row");

    // Settings > Save Workspace, then Load Workspace of the same file: the Bus is still there.
    ASSERT_TRUE(settings_workspace_button(gui, "save"));
    ASSERT_TRUE(gui.wait_for("the workspace saved", [&](const WidgetSnapshot& s) {
        return log_has_line(s, "Saved workspace to " + workspace.string() + ".");
    }));
    ASSERT_TRUE(settings_workspace_button(gui, "load"));
    ASSERT_TRUE(gui.wait_for("the workspace loaded with its Bus", [&](const WidgetSnapshot& s) {
        return log_starts(s, "Loaded workspace " + workspace.string() + " with ") && s.value("pins.lanes.bus_rows") == 1.0;
    }));
    // The load empties the waveform; the recording loaded again is drawn with the Bus row.
    ASSERT_TRUE(choose_file_menu_entry(gui, "menu.file.load_qm"));
    ASSERT_TRUE(select_waveform_tab(gui));
    const auto reloaded = gui.wait_for("the recording again, with the Bus as one row", [](const WidgetSnapshot& s) {
        return s.value("waveform.bus_rows") == 1.0 && s.value("waveform.pin_rows") == 1.0 && s.widget("waveform.row.1") &&
               !s.widget("waveform.row.2");
    });
    ASSERT_TRUE(reloaded);
    gui.screenshot("bus-row-after-workspace");
}

}  // namespace
}  // namespace qv::test::gui
