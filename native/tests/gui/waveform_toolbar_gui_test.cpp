// The waveform toolbar in the real window at the widths a person gives it.
#include "gui/waveform_screen.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace qv::test::gui {
namespace {

// The toolbar takes the level its measured width allows: wide windows show it whole, narrower
// ones shorten it and the narrowest fold it away.
TEST(WaveformWindow, TheToolbarShortensItselfAsTheWindowNarrows) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start(recording_options(dir, write_edge_recording(dir)));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(select_waveform_tab(gui));

    // Widest first; the level may only rise as the window narrows.
    std::map<int, int> width_of_level;
    int previous_level = 0;
    for (int width = 1920; width >= 640; width -= 80) {
        gui.resize_window(width, 900);
        const auto shown = gui.wait_for("a frame " + std::to_string(width) + " wide", [width](const WidgetSnapshot& s) {
            return s.window_width == width && s.value("waveform.toolbar.level");
        });
        ASSERT_TRUE(shown);
        const int level = static_cast<int>(*shown->value("waveform.toolbar.level"));
        EXPECT_GE(level, previous_level) << width << " points wide";
        previous_level = level;
        if (!width_of_level.contains(level)) {
            width_of_level[level] = width;
            gui.screenshot("toolbar-level-" + std::to_string(level));
        }
    }
    EXPECT_TRUE(width_of_level.contains(0));
    EXPECT_TRUE(width_of_level.contains(1) || width_of_level.contains(2));
    EXPECT_TRUE(width_of_level.contains(3));
    for (const auto& [level, width] : width_of_level) std::cout << "level " << level << " from " << width << " points\n";
}


// The Time/div field: a drag to the right coarsens the scale; a double click opens it for
// typing, and Return applies the typed value.
TEST(WaveformWindow, TheTimePerDivisionFieldFollowsADragAndATypedValue) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start(recording_options(dir, write_edge_recording(dir)));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(select_waveform_tab(gui));
    const auto shown = gui.wait_for("the field in ms/div", [](const WidgetSnapshot& s) {
        return s.widget("waveform.toolbar.time_div") && s.value("waveform.micros_per_div") == 1000.0;
    });
    ASSERT_TRUE(shown) << "the recording opens at 1 ms/div";
    const auto field = *shown->widget("waveform.toolbar.time_div");

    gui.drag(field.centre_x(), field.centre_y(), field.centre_x() + 60, field.centre_y());
    ASSERT_TRUE(gui.wait_for("a coarser scale after the drag", [](const WidgetSnapshot& s) {
        return s.value("waveform.micros_per_div").value_or(0) > 1000.0;
    }));
    // ImGui 1.86 reads the mouse once a frame: on a loaded machine (or a sanitizer build) a
    // frame can outlast the double-click time, and the two presses then count as two clicks.
    // A person would try again, or open the field with Ctrl+click, which needs one press.
    std::optional<WidgetSnapshot> typed;
    for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
        if (attempt == 0) gui.double_click_at(field.centre_x(), field.centre_y());
        else gui.ctrl_click_at(field.centre_x(), field.centre_y());
        gui.key("ctrl+a");
        gui.type_text("2.5");
        gui.key("Return");
        typed = gui.poll_for([](const WidgetSnapshot& s) { return s.value("waveform.micros_per_div") == 2500.0; },
                             std::chrono::seconds(5));
    }
    ASSERT_TRUE(typed) << "2.5 ms/div after three tries; the last report:\n" << gui.widgets().describe();
    gui.screenshot("time-div");
}

}  // namespace
}  // namespace qv::test::gui
