// The bench panels in the real window over the simulated FT2232H: the Settings window's TCK
// field and Apply TCK, a capture setting changed by typing, and the Details drawer showing the
// connection at the clock that was applied.
#include "gui/bench_steps.h"
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace qv::test::gui {
namespace {

#ifdef QV_SIM_CAPTURE
// State is part of many widget names, as in "toolbar.primary=Connect", so testing for a name can
// also test the text shown.
bool has(const WidgetSnapshot& s, std::string_view name) { return s.widget(name).has_value(); }

// Turns a drag field or slider into a text field (Ctrl+click), types the value and confirms it.
void type_into(const GuiProgram& gui, std::string_view widget, std::string_view text) {
    // The field may not be drawn yet, so its box is waited for. If it never appears, the assertion
    // leaves only this helper and the calling test carries on.
    const auto box = gui.wait_for_widget(widget);
    ASSERT_TRUE(box) << widget;
    gui.modified_click_at(box->centre_x(), box->centre_y(), "ctrl");
    // Selects the old value so that the typed text replaces it instead of being added to it.
    gui.key("ctrl+a");
    gui.type_text(text);
    gui.key("Return");
}

// Settings is opened before connecting so that Apply TCK can be seen disabled first. Each action
// is followed by a wait for its visible effect, because the window updates on its own time and the
// next step builds on that state.
TEST(BenchPanels, ApplyTckAndCaptureSettingsThenTheDetailsDrawer) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start({.dir = dir, .board = {.scenario = "ft2232h_single_tap.json"}});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();

    ASSERT_TRUE(gui.wait_for("Connect", [](const WidgetSnapshot& s) { return has(s, "toolbar.primary=Connect"); }));
    ASSERT_TRUE(gui.click("side.settings"));
    ASSERT_TRUE(gui.click("settings.tab.capture"));
    ASSERT_TRUE(gui.wait_for("Apply TCK held until a cable is connected",
                             [](const WidgetSnapshot& s) { return has(s, "settings.apply_tck.disabled"); }));

    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("Apply TCK once connected", [](const WidgetSnapshot& s) { return has(s, "settings.apply_tck"); }));

    // 12 MHz is no MPSSE step: the adapter runs at the next one below, 10 MHz.
    type_into(gui, "settings.tck_mhz", "12");
    // The field takes MHz and the snapshot reports Hz, so 12 becomes 12,000,000. Waiting for it
    // ensures the click on Apply TCK uses the new request, not the earlier one.
    ASSERT_TRUE(gui.wait_for("the typed request", [](const WidgetSnapshot& s) {
        return s.value("settings.tck_hz") == 12'000'000.0;
    }));
    ASSERT_TRUE(gui.click("settings.apply_tck"));
    // The FT2232H derives the clock as 60 MHz / (2 × (divisor + 1)): divisor 1 gives 15 MHz and
    // divisor 2 gives 10 MHz, so a request for 12 MHz ends at 10.
    ASSERT_TRUE(gui.wait_for("the applied clock in the log", [](const WidgetSnapshot& s) {
        return log_has_line(s, "TCK set to 10.000 MHz");
    }));

    // Typed in milliseconds and held in microseconds: 2.5 becomes 2500.
    type_into(gui, "settings.sample_interval", "2.5");
    ASSERT_TRUE(gui.wait_for("the retained interval", [](const WidgetSnapshot& s) {
        return s.value("settings.sample_interval_us") == 2'500.0;
    }));
    // An entry above the range is cut to the limit of 256, not rejected.
    type_into(gui, "settings.scan_batch", "999");
    ASSERT_TRUE(gui.wait_for("the batch size at its limit", [](const WidgetSnapshot& s) {
        return s.value("settings.scan_batch_size") == 256.0;
    }));
    ASSERT_TRUE(gui.click("settings.follow_tail"));
    ASSERT_TRUE(gui.wait_for("follow turned off", [](const WidgetSnapshot& s) { return s.value("settings.follow_tail") == 0.0; }));
    gui.screenshot("panels-1-capture-settings");

    ASSERT_TRUE(gui.click("details.strip.connection"));
    // The conditions must hold in one snapshot: the drawer is open, shows the applied 10 MHz
    // rather than the requested 12, and names an adapter.
    const auto connection = gui.wait_for("the connection at the applied clock", [](const WidgetSnapshot& s) {
        return has(s, "details.connection.TCK=10.000 MHz") && has(s, "details.connection.Adapter=Not connected") == false &&
               has(s, "details.close");
    });
    ASSERT_TRUE(connection) << gui.widgets().describe();
    gui.screenshot("panels-2-details-connection");

    ASSERT_TRUE(gui.click("details.tab.capture"));
    // No capture has run, so the resolution is still a dash, while the interval typed in Settings
    // already appears here as 2500.
    ASSERT_TRUE(gui.wait_for("the capture section with the typed interval", [](const WidgetSnapshot& s) {
        return has(s, "details.capture.Resolution=\xE2\x80\x94") && has(s, "details.retained_interval") &&
               s.value("details.sample_interval_us") == 2'500.0;
    }));
    gui.screenshot("panels-3-details-capture");

    ASSERT_TRUE(gui.click("details.close"));
    // The strip must be back and the close button gone, so a drawer that is still open does not
    // pass.
    ASSERT_TRUE(gui.wait_for("the drawer closed", [](const WidgetSnapshot& s) {
        return has(s, "details.strip.capture") && !has(s, "details.close");
    }));
    EXPECT_TRUE(gui.running());
}
#endif

}  // namespace
}  // namespace qv::test::gui
