#pragma once
// What the waveform tests share: a recording with known edges, the plot's window as the view
// reported it (where time t is drawn), and readings of the screen: a trace's level per column,
// where it draws an edge, where a vertical line runs, how many pixels show a colour.

#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "waveform/palette.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace qv::test::gui {

// The recording: two pins sampled every 500 µs for 10 ms. EDGE_IN (an input) is high from
// 3000 µs to 6000 µs; EDGE_OUT (an output) rises at 4500 µs.
constexpr std::uint64_t kStepUs = 500, kEndUs = 10'000;
constexpr double kInRiseUs = 3000, kInFallUs = 6000, kOutRiseUs = 4500;

// Writes the recording as edges.qm in `dir` with the project's own writer.
std::filesystem::path write_edge_recording(const std::filesystem::path& dir);

inline Rgb rgb_of(waveform::Rgba c) { return {c.r, c.g, c.b}; }

// The view's window as the plot reported it: where time t is drawn.
struct PlotWindow {
    WidgetBox plot;
    double start_us = 0, micros_per_div = 0;

    static std::optional<PlotWindow> of(const WidgetSnapshot& s) {
        const auto plot = s.widget("waveform.plot");
        const auto start = s.value("waveform.view_start_us"), per_div = s.value("waveform.micros_per_div");
        if (!plot || !start || !per_div || *per_div <= 0) return std::nullopt;
        return PlotWindow{*plot, *start, *per_div};
    }
    double x_of(double time_us) const {
        const double f = (time_us - start_us) / (10 * micros_per_div);
        return plot.x0 * (1 - f) + plot.x1 * f;
    }
    double time_at(double x) const { return start_us + (x - plot.x0) / plot.width() * 10 * micros_per_div; }
};

// The part of a box on the screen.
WidgetBox on_screen(const ScreenImage& shot, const WidgetBox& box);

// Where a trace of `colour` runs in each column of a row: only in the upper half (high), only
// in the lower half (low), in both (an edge), or not at all.
enum class Trace : std::uint8_t { None, Low, High, Edge };
Trace trace_in_column(const ScreenImage& shot, const WidgetBox& row, int x, const Rgb& colour);

// Where the trace leaves `level` between columns from and to: the middle of the columns it
// draws its edge in (pixel edges, so a line over columns 924 and 925 is at 925).
std::optional<double> drawn_edge_between(const ScreenImage& shot, const WidgetBox& row, int from, int to, const Rgb& colour,
                                         Trace level);

// Pixels of the box within `tolerance` of the colour.
std::size_t pixels_near(const ScreenImage& shot, const WidgetBox& box, const Rgb& colour, int tolerance = 30);

// Where a vertical line of `colour` runs through `box`, to a fraction of a pixel (see the source).
std::optional<double> vertical_line_of(const ScreenImage& shot, const WidgetBox& box, const Rgb& colour);

// The program started with the recording loaded through the preview key.
ProgramOptions recording_options(const std::filesystem::path& dir, const std::filesystem::path& recording);

// Picks the Waveform tab as a person would (it is also the one shown at start).
bool select_waveform_tab(GuiProgram& gui);

// Opens the Waveform tab and waits until the plot shows `rows` rows of the recording.
std::optional<PlotWindow> open_waveform_tab(GuiProgram& gui, std::size_t rows);

}  // namespace qv::test::gui
