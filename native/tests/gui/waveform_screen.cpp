/*
 * Supplies the waveform tests with a recording whose edges lie at known times, and measures in a
 * screenshot where traces and cursor lines were really drawn. A test writes the recording, starts
 * the program with it, opens the tab and takes the view's geometry, then compares positions
 * computed from that geometry with the ones found in the pixels. The pixel readers first clip
 * their widget box to the screenshot, since a widget may reach past the screen. Positions come
 * back in screen pixels, where column x covers x to x + 1.
 */
#include "gui/waveform_screen.h"

#include "formats/qm/recording_writer.h"
#include "support/recording_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace qv::test::gui {
namespace {

// The box's commonest colour along its middle row: the background things are drawn over.
Rgb background_of(const ScreenImage& shot, const WidgetBox& whole_box) {
    const WidgetBox box = on_screen(shot, whole_box);
    std::map<Rgb, int> seen;
    const int y = static_cast<int>(box.centre_y());
    // One row is enough as long as whatever is drawn covers less of it than the background does. A
    // box without columns yields a default colour.
    for (int x = static_cast<int>(box.x0); x < static_cast<int>(box.x1); ++x) ++seen[shot.at(x, y)];
    if (seen.empty()) return {};
    return std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

}  // namespace

std::filesystem::path write_edge_recording(const std::filesystem::path& dir) {
    model::LoadedWaveform w;
    w.device = make_device({make_pin("A1", "EDGE_IN"), make_pin("B1", "EDGE_OUT", model::PinDirection::Output)});
    w.signal_pins = {0, 1};
    // The input is high from kInRiseUs up to but not including kInFallUs, so the sample at each
    // edge time already has the new level. The output rises once and stays high to the end.
    for (std::uint64_t t = 0, i = 0; t <= kEndUs; t += kStepUs, ++i) {
        const auto in = static_cast<std::uint8_t>(t >= kInRiseUs && t < kInFallUs);
        const auto out = static_cast<std::uint8_t>(t >= kOutRiseUs);
        w.samples.push_back(model::HistorySample{{in, out}, {}, i, t});
    }
    w.segments = {{0, kEndUs, std::nullopt}};
    w.source = "generated-test";
    const auto path = dir / "edges.qm";
    auto written = formats::qm::write_recording_file(path, w);
    EXPECT_TRUE(written.ok()) << written.error().message();
    return path;
}

WidgetBox on_screen(const ScreenImage& shot, const WidgetBox& box) {
    return box.within({0, 0, static_cast<float>(shot.width), static_cast<float>(shot.height)});
}

Trace trace_in_column(const ScreenImage& shot, const WidgetBox& whole_row, int x, const Rgb& colour) {
    const WidgetBox row = on_screen(shot, whole_row);
    bool upper = false, lower = false;
    // Rounding the top up leaves out a pixel row shared with the widget above. A row from 100.4 to
    // 120.4 is read from y 101 to 119, and its middle at 110.4 puts y 110 in the upper half and
    // 111 in the lower.
    const int top = static_cast<int>(std::ceil(row.y0)), bottom = static_cast<int>(row.y1);
    for (int y = top; y < bottom; ++y) {
        if (colour_distance(shot.at(x, y), colour) > 40) continue;
        (y < (row.y0 + row.y1) / 2 ? upper : lower) = true;
    }
    // Colour in both halves means a vertical stroke crosses the middle in this column.
    if (upper && lower) return Trace::Edge;
    return upper ? Trace::High : lower ? Trace::Low : Trace::None;
}

std::optional<double> drawn_edge_between(const ScreenImage& shot, const WidgetBox& row, int from, int to, const Rgb& colour,
                                         Trace level) {
    int x = from;
    while (x < to && trace_in_column(shot, row, x, colour) == level) ++x;
    // Every column still shows the starting level, so there is no edge in the range.
    if (x == to) return std::nullopt;
    int last = x;
    while (last + 1 < to && trace_in_column(shot, row, last + 1, colour) == Trace::Edge) ++last;
    // The middle of the edge columns: 40 and 41 give 41.0, column 40 alone gives 40.5. The first
    // column that left the level counts even if it shows the opposite level or no trace.
    return (x + last + 1) / 2.0;
}

std::size_t pixels_near(const ScreenImage& shot, const WidgetBox& whole_box, const Rgb& colour, int tolerance) {
    const WidgetBox box = on_screen(shot, whole_box);
    std::size_t count = 0;
    for (int y = static_cast<int>(box.y0); y < static_cast<int>(box.y1); ++y)
        for (int x = static_cast<int>(box.x0); x < static_cast<int>(box.x1); ++x)
            count += colour_distance(shot.at(x, y), colour) <= tolerance;
    return count;
}

// Where a vertical line of `colour` runs through `box`, to a fraction of a pixel: each pixel
// counts by how far it has turned from the background towards the colour (an antialiased line
// shares itself between two columns), and the line sits at the weighted middle of the columns
// around the fullest one. Nothing when no column is covered over half the box's height.
std::optional<double> vertical_line_of(const ScreenImage& shot, const WidgetBox& whole_box, const Rgb& colour) {
    const WidgetBox box = on_screen(shot, whole_box);
    const Rgb bg = background_of(shot, box);
    // The squared distance from background to colour. Dividing a pixel's dot product by it gives 0
    // at the background and 1 at the full colour: from black to (200, 100, 0) it is 50,000, and a
    // pixel (100, 50, 0) gives 25,000 / 50,000 = 0.5.
    double length = 0;
    for (int c = 0; c < 3; ++c) length += double(colour[c] - bg[c]) * (colour[c] - bg[c]);
    const int x0 = static_cast<int>(box.x0), x1 = static_cast<int>(box.x1);
    std::vector<double> cover(static_cast<std::size_t>(std::max(x1 - x0, 0)));
    for (int x = x0; x < x1; ++x) {
        for (int y = static_cast<int>(box.y0); y < static_cast<int>(box.y1); ++y) {
            const Rgb p = shot.at(x, y);
            double along = 0;
            for (int c = 0; c < 3; ++c) along += double(p[c] - bg[c]) * (colour[c] - bg[c]);
            const double part = along / length;
            // Faint differences are dropped, as they would add up over a tall box, and the cap
            // keeps a pixel beyond the full colour from counting more than one.
            if (part > 0.2) cover[static_cast<std::size_t>(x - x0)] += std::min(part, 1.0);
        }
    }
    if (cover.empty()) return std::nullopt;
    const auto fullest = static_cast<int>(std::max_element(cover.begin(), cover.end()) - cover.begin());
    // A line shared equally by two columns covers each for half the height, which still passes.
    if (cover[static_cast<std::size_t>(fullest)] < box.height() / 2) return std::nullopt;
    double weight = 0, middle = 0;
    for (int i = std::max(fullest - 1, 0); i <= std::min(fullest + 1, x1 - x0 - 1); ++i) {
        weight += cover[static_cast<std::size_t>(i)];
        // The 0.5 takes the column's centre. Cover 30 at column 104 and 10 at 105 gives (30 *
        // 104.5 + 10 * 105.5) / 40 = 104.75.
        middle += cover[static_cast<std::size_t>(i)] * (x0 + i + 0.5);
    }
    return middle / weight;
}

ProgramOptions recording_options(const std::filesystem::path& dir, const std::filesystem::path& recording) {
    return {.dir = dir, .preview = "waveform:" + recording.string()};
}

bool select_waveform_tab(GuiProgram& gui) {
    const auto shown = gui.wait_for("the Waveform tab", [](const WidgetSnapshot& s) {
        return s.widget("tab.waveform") || s.widget("waveform.body");
    });
    if (!shown) return false;
    // When only the tab's body is shown there is nothing to click, and the tab counts as selected.
    if (const auto tab = shown->widget("tab.waveform")) gui.click_at(tab->centre_x(), tab->centre_y());
    return true;
}

std::optional<PlotWindow> open_waveform_tab(GuiProgram& gui, std::size_t rows) {
    if (!select_waveform_tab(gui)) return std::nullopt;
    const auto shown = gui.wait_for("the plot with its rows", [rows](const WidgetSnapshot& s) {
        // Rows are numbered from 0, so the last one is awaited; rows must be at least 1, because 0
        // would wrap around.
        return PlotWindow::of(s) && s.widget("waveform.row." + std::to_string(rows - 1));
    });
    if (!shown) return std::nullopt;
    return PlotWindow::of(*shown);
}

}  // namespace qv::test::gui
