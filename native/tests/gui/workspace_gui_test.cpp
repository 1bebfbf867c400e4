// A workspace in the real program over the simulated FT2232H: a live set-up (the cable
// connected, the BSDL imported, the pins sorted and one hidden, a 3-bit Bus) saved from the
// Settings window; the program quits and starts again, loads the file, and shows the same device,
// pins and Bus; its first scan asks to review the SAMPLE instruction read from the file.
#include "gui/bench_steps.h"
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace qv::test::gui {
namespace {

#ifdef QV_SIM_CAPTURE
// Every pin's waveform order and visibility as the Pins drawer reports them.
std::map<std::string, double> pin_layout(const WidgetSnapshot& s) {
    std::map<std::string, double> layout;
    for (const auto& [name, value] : s.values)
        if (name.starts_with("pins.pin.") && (name.ends_with(".order") || name.ends_with(".visible"))) layout[name] = value;
    return layout;
}

// The bus editor's device pins from the top of its list.
std::vector<std::string> first_device_pins(const WidgetSnapshot& s, std::size_t count) {
    std::vector<std::pair<float, std::string>> listed;
    for (const auto& [name, box] : s.widgets)
        if (name.starts_with("bus_editor.device_pin.")) listed.emplace_back(box.y0, name);
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < listed.size() && i < count; ++i) names.push_back(listed[i].second);
    return names;
}

// View > Bus View > New Bus…; a submenu shown for the first time may take a frame to settle.
bool open_new_bus_editor(GuiProgram& gui) {
    const auto bus_menu_shown = [](const WidgetSnapshot& s) { return s.widget("bus_menu").has_value(); };
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A click on View that fell into a slow sanitizer frame is given again; one that opened the
        // menu late is not, as a second click would close it.
        if (!bus_menu_shown(gui.widgets()) && !gui.click("menu.view")) continue;
        const auto shown = gui.poll_for(bus_menu_shown, std::chrono::seconds(5));
        if (!shown) continue;
        const auto bus_view = shown->widget("bus_menu");
        gui.move_to(bus_view->centre_x() - 10, bus_view->centre_y());
        gui.move_to(bus_view->centre_x(), bus_view->centre_y());
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const auto entry = gui.wait_for_widget("bus_menu.new");
        if (!entry) continue;
        gui.click_at(entry->centre_x(), entry->centre_y());
        if (gui.poll_for([](const WidgetSnapshot& s) { return s.widget("bus_editor.window").has_value(); }, std::chrono::seconds(3)))
            return true;
    }
    return false;
}

bool build_three_bit_bus(GuiProgram& gui, std::string_view name) {
    if (!open_new_bus_editor(gui) || !gui.click("bus_editor.name")) return false;
    gui.type_text(name);
    for (int member = 0; member < 3; ++member) {
        const auto pins = first_device_pins(gui.widgets(), 1);
        if (pins.empty()) return false;
        const std::string pin = pins.front();
        bool moved = false;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            if (!gui.click(pin) || !gui.click("bus_editor.add")) return false;
            moved = gui.poll_for([&](const WidgetSnapshot& s) { return !s.widget(pin); }, std::chrono::seconds(5)).has_value();
        }
        if (!moved) return false;
    }
    return save_bus_editor(gui);
}

TEST(WorkspaceRoad, SavedFromALiveSetUpAndLoadedAfterARestart) {
    const auto dir = fresh_test_dir("gui");
    const std::filesystem::path workspace = dir / "bench.qmworkspace";
    ProgramOptions options;
    options.dir = dir / "first-run";
    options.board.scenario = "ft2232h_single_tap.json";
    options.open_files = cyclone_bsdl().string() + ":" + workspace.string();
    options.save_files = workspace.string();

    std::map<std::string, double> saved_layout;
    {
        auto started = ProgramFixture::start(options);
        ASSERT_TRUE(started.ok()) << started.error();
        GuiProgram& gui = started.value()->program();
        ASSERT_TRUE(connect_cable(gui));
        ASSERT_TRUE(gui.click("tab.device"));
        ASSERT_TRUE(file_menu(gui, "import_bsdl"));
        ASSERT_TRUE(gui.wait_for("the BSDL imported", shows("device.detail.Device", "CYCLONE_V_5CSEMA5F31")));

        // Sorted by name (every display order renumbered), then the first listed pin hidden.
        ASSERT_TRUE(gui.click("pins.scope.all"));
        ASSERT_TRUE(gui.click("pins.header.name"));
        ASSERT_TRUE(gui.wait_for("sorted by name", [](const WidgetSnapshot& s) { return s.value("pins.sort_column") == 0.0; }));
        ASSERT_TRUE(gui.click("pins.row.0.visible"));
        ASSERT_TRUE(gui.click("pins.scope.waveform"));

        ASSERT_TRUE(build_three_bit_bus(gui, "DATA"));
        ASSERT_TRUE(gui.wait_for("the Bus saved", [](const WidgetSnapshot& s) {
            return log_has_line(s, "Bus DATA configured as 3 bit; save the project to retain it.") && s.value("pins.lanes.bus_rows") == 1.0;
        }));

        ASSERT_TRUE(settings_workspace_button(gui, "save"));
        const auto saved = gui.wait_for("the workspace saved", [&](const WidgetSnapshot& s) {
            return log_has_line(s, "Saved workspace to " + workspace.string() + ".");
        });
        ASSERT_TRUE(saved);
        saved_layout = pin_layout(*saved);
        gui.screenshot("workspace-1-saved");
    }
    ASSERT_GT(saved_layout.size(), 200u);
    ASSERT_TRUE(std::any_of(saved_layout.begin(), saved_layout.end(),
                            [](const auto& entry) { return entry.first.ends_with(".visible") && entry.second == 0.0; }))
        << "a hidden pin";

    options.dir = dir / "second-run";
    auto started = ProgramFixture::start(options);
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(gui.wait_for("Connect", shows("toolbar.primary", "Connect")));
    ASSERT_TRUE(settings_workspace_button(gui, "load"));
    const auto loaded = gui.wait_for("the same device, pins and Bus", [&](const WidgetSnapshot& s) {
        return log_has(s, "Loaded workspace " + workspace.string() + " with ") &&
               named_text(s, "device.detail.Device") == "CYCLONE_V_5CSEMA5F31" && s.value("pins.lanes.bus_rows") == 1.0;
    });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(pin_layout(*loaded), saved_layout);
    gui.screenshot("workspace-2-loaded");

    // The SAMPLE instruction came from the file, not from a BSDL: the first scan asks first.
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("connected", shows("toolbar.primary", "Start Scan")));
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for_widget("review.continue"));
    gui.screenshot("workspace-3-review");
    ASSERT_TRUE(gui.click("review.continue"));
    ASSERT_TRUE(gui.wait_for("capturing after the review", shows("toolbar.primary", "Stop Scan")));
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("stopped", shows("toolbar.primary", "Start Scan")));
}
#endif

}  // namespace
}  // namespace qv::test::gui
