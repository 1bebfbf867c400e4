// The waveform plot as a person uses it: the real program on its own virtual screen, a recording
// with known edges or a live capture of the simulated board, real X input at the named widgets,
// and the screen's pixels compared with where the view says it drew.
#include "gui/bench_steps.h"
#include "gui/waveform_screen.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::test::gui {
namespace {

// File > Load of a simulator's dump, which the window refused while it read only scalars declared
// on one line: each bit of its vector and its clock become rows of the plot.
TEST(WaveformWindow, FileLoadOpensASimulatorsDumpWithVectors) {
    const auto dir = fresh_test_dir("gui");
    const auto dump = dir / "counter.vcd";
    write_file(dump,
               "$date\n  today\n$end\n$timescale\n  1 us\n$end\n$scope module tb $end\n$var reg 2 ! count [1:0] $end\n"
               "$var wire\n  1 \" clk\n$end\n$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\nb00 !\n0\"\n$end\n"
               "#100\nb01 !\n1\"\n#200\nb10 !\n0\"\n#300\nb11 !\n1\"\n#400\nb00 !\n0\"\n");
    auto started = ProgramFixture::start({.dir = dir, .open_files = dump.string()});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(file_menu(gui, "load_qm"));
    ASSERT_TRUE(open_waveform_tab(gui, 3));
    const auto shown = gui.wait_for("the dump's three rows", [](const WidgetSnapshot& s) {
        return s.value("waveform.pin_rows") == 3.0 && !s.widget("waveform.row.3");
    });
    ASSERT_TRUE(shown);
    gui.screenshot("simulator-dump-loaded");
}

TEST(WaveformWindow, ATraceChangesLevelInTheColumnOfItsEdge) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start(recording_options(dir, write_edge_recording(dir)));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(open_waveform_tab(gui, 2));
    // Fit the whole recording so that every edge is in the window.
    const auto plot_box = gui.widgets().widget("waveform.plot");
    gui.move_to(plot_box->centre_x(), plot_box->centre_y());
    gui.key("f");
    const auto fitted = gui.wait_for("the whole recording in the window", [](const WidgetSnapshot& s) {
        const auto w = PlotWindow::of(s);
        return w && w->start_us <= 0 && w->start_us + 10 * w->micros_per_div >= kEndUs;
    });
    ASSERT_TRUE(fitted);
    const auto view = *PlotWindow::of(*fitted);
    const auto shot = gui.screenshot("edges");
    ASSERT_FALSE(shot.empty());

    struct Case {
        const char* row;
        waveform::Rgba colour;
        double edge_us;
        Trace before, after;
    };
    const Case cases[] = {
        {"waveform.row.0", waveform::kInputTrace, kInRiseUs, Trace::Low, Trace::High},
        {"waveform.row.0", waveform::kInputTrace, kInFallUs, Trace::High, Trace::Low},
        {"waveform.row.1", waveform::kOutputTrace, kOutRiseUs, Trace::Low, Trace::High},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " at " + std::to_string(c.edge_us) + " us");
        const auto row = fitted->widget(c.row);
        ASSERT_TRUE(row);
        const double edge_x = view.x_of(c.edge_us);
        const int from = static_cast<int>(std::lround(edge_x)) - 12;
        // Well before and after the edge the trace runs at the expected levels.
        EXPECT_EQ(trace_in_column(shot, *row, from, rgb_of(c.colour)), c.before);
        EXPECT_EQ(trace_in_column(shot, *row, from + 24, rgb_of(c.colour)), c.after);
        const auto change = drawn_edge_between(shot, *row, from, from + 24, rgb_of(c.colour), c.before);
        ASSERT_TRUE(change) << "no edge drawn";
        EXPECT_NEAR(*change, edge_x, 1.0) << "computed from the plot " << view.plot.x0 << ".." << view.plot.x1
                                          << ", start " << view.start_us << " us, " << view.micros_per_div << " us/div";
    }
}

// F, Ctrl-wheel over the plot, a click on the ruler, N: the road through a recording.
TEST(WaveformWindow, FitZoomPlaceACursorAndJumpToTheNextEdge) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start(recording_options(dir, write_edge_recording(dir)));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(open_waveform_tab(gui, 2));
    const auto plot = *gui.widgets().widget("waveform.plot");

    // F: the whole recording.
    gui.move_to(plot.centre_x(), plot.centre_y());
    gui.key("f");
    const auto fitted = gui.wait_for("the whole recording in the window", [](const WidgetSnapshot& s) {
        const auto w = PlotWindow::of(s);
        return w && w->start_us <= 0 && w->start_us + 10 * w->micros_per_div >= kEndUs;
    });
    ASSERT_TRUE(fitted);
    const auto whole = *PlotWindow::of(*fitted);

    // Ctrl-wheel away from the user over 2 ms: a finer scale around the time under the pointer.
    const double anchor_us = 2000;
    const double anchor_x = whole.x_of(anchor_us);
    gui.wheel(static_cast<float>(anchor_x), plot.centre_y(), 3, {"ctrl"});
    const auto zoomed = gui.wait_for("a finer time scale", [&](const WidgetSnapshot& s) {
        const auto w = PlotWindow::of(s);
        return w && w->micros_per_div < whole.micros_per_div;
    });
    ASSERT_TRUE(zoomed);
    const auto near = *PlotWindow::of(*zoomed);
    EXPECT_NEAR(near.time_at(anchor_x), anchor_us, near.micros_per_div / 2) << "the time under the pointer stays";
    ASSERT_LT(near.start_us, kInRiseUs - 200);
    ASSERT_GT(near.start_us + 10 * near.micros_per_div, kInRiseUs + 200) << "the rising edge is still in the window";

    // A click on the ruler before the rising edge places cursor A there.
    const auto ruler = zoomed->widget("waveform.ruler");
    ASSERT_TRUE(ruler);
    const double cursor_us = (near.start_us + kInRiseUs) / 2;
    gui.click_at(static_cast<float>(near.x_of(cursor_us)), ruler->centre_y());
    // Cursor lines run the plot's height; below the rows nothing else crosses them.
    const auto row = *zoomed->widget("waveform.row.0");
    const WidgetBox below_rows{plot.x0, zoomed->widget("waveform.row.1")->y1 + 2, plot.x1, plot.y1};
    const Rgb cursor_a = rgb_of(waveform::kCursorColours[0]);
    const auto line_near = [&](double x) {
        return [&, x](const ScreenImage& shot) {
            const auto line = vertical_line_of(shot, below_rows, cursor_a);
            return line && std::abs(*line - x) <= 1.0;
        };
    };
    gui.wait_for_screen("cursor A at " + std::to_string(cursor_us) + " us", line_near(near.x_of(cursor_us)));
    gui.screenshot("road-cursor");

    // N with the pointer on EDGE_IN's row: cursor A moves onto the rising edge, still in view.
    gui.move_to(static_cast<float>(near.x_of(cursor_us)), row.centre_y());
    gui.key("n");
    gui.wait_for_screen("cursor A on the rising edge", line_near(near.x_of(kInRiseUs)));
    gui.screenshot("road-next-edge");
    const auto after = PlotWindow::of(gui.widgets());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->start_us, near.start_us) << "the edge was in the window: the view stays";
    EXPECT_EQ(after->micros_per_div, near.micros_per_div);
}

// A drag across the plot zooms onto the dragged range.
TEST(WaveformWindow, ADragAcrossThePlotZoomsOntoTheRange) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start(recording_options(dir, write_edge_recording(dir)));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    const auto view = open_waveform_tab(gui, 2);
    ASSERT_TRUE(view);
    const float y = view->plot.y0 + 20;
    gui.drag(static_cast<float>(view->x_of(2000)), y, static_cast<float>(view->x_of(5000)), y);
    const auto zoomed = gui.wait_for("a narrower window", [&](const WidgetSnapshot& s) {
        const auto w = PlotWindow::of(s);
        return w && w->micros_per_div < view->micros_per_div;
    });
    ASSERT_TRUE(zoomed);
    const auto range = *PlotWindow::of(*zoomed);
    const double pixel_us = 10 * view->micros_per_div / view->plot.width();
    // The range starts where the drag was recognised, 8 pixels past the press.
    EXPECT_NEAR(range.start_us, 2000 + 8 * pixel_us, 2 * pixel_us);
    EXPECT_NEAR(range.start_us + 10 * range.micros_per_div, 5000, 2 * pixel_us);
    gui.screenshot("dragged");
}

#ifdef QV_SIM_CAPTURE
// A capture of the simulated board runs and the tab draws it as it arrives.
TEST(WaveformWindow, ALiveCaptureIsDrawnAsItArrives) {
    const auto dir = fresh_test_dir("gui");
    ProgramOptions options;
    options.dir = dir;
    options.board.scenario = "ft2232h_single_tap.json";
    options.board.change = [](nlohmann::json& scenario) {
        // The board's first rows toggle every 32 and 64 captures, so their traces run across
        // the plot while the view follows.
        for (auto& [name, chain] : scenario["chains"].items()) {
            for (auto& device : chain["devices"]) {
                device["generators"].push_back({{"pin", "U7"}, {"kind", "counter"}, {"bit", 5}});
                device["generators"].push_back({{"pin", "U8"}, {"kind", "counter"}, {"bit", 6}});
            }
        }
    };
    options.open_files = cyclone_bsdl().string();
    auto started = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();

    // Connect, Import BSDL and Start Scan from the window; the capture runs until the test ends.
    ASSERT_TRUE(connect_import_and_start(gui));
    ASSERT_TRUE(select_waveform_tab(gui));
    const auto first = gui.wait_for("the plot of the running capture", [](const WidgetSnapshot& s) {
        return PlotWindow::of(s) && s.widget("waveform.row.0") && s.widget("waveform.lanes") && s.widget("status.state");
    });
    ASSERT_TRUE(first);
    // The board has many pins: the plot runs below the lane area, which shows its top part.
    const auto plot = first->widget("waveform.plot")->within(*first->widget("waveform.lanes"));
    const auto state = *first->widget("status.state");
    const auto before = gui.screenshot("live-1");
    // The view follows the newest samples: its window moves on, and so do the traces.
    ASSERT_TRUE(gui.wait_for("the window to move on", [&](const WidgetSnapshot& s) {
        const auto w = PlotWindow::of(s);
        return w && w->start_us + 10 * w->micros_per_div > first->value("waveform.view_start_us").value() +
                                                              10 * first->value("waveform.micros_per_div").value();
    }));
    const auto later = gui.screenshot("live-2");
    EXPECT_GT(later.differing_pixels(before, static_cast<int>(plot.x0), static_cast<int>(plot.y0),
                                     static_cast<int>(plot.x1), static_cast<int>(plot.y1)),
              0u);
    const std::size_t traced = pixels_near(later, plot, rgb_of(waveform::kInputTrace)) +
                               pixels_near(later, plot, rgb_of(waveform::kOutputTrace)) +
                               pixels_near(later, plot, rgb_of(waveform::kBidirTrace));
    EXPECT_GT(traced, static_cast<std::size_t>(plot.width())) << "traces across the plot";
    // "Live": the state dot in its green.
    EXPECT_GT(pixels_near(later, state, {52, 211, 153}, 12), 10u);
    EXPECT_TRUE(gui.running());
}
#endif

}  // namespace
}  // namespace qv::test::gui
