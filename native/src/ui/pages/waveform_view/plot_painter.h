#pragma once
// One frame of the waveform plot: backgrounds, grid, segment marks, cursors, the rows with their
// labels, traces and value boxes, and the hover, trigger and zoom-drag overlays. Paints only.

#include "ui/shell/font_setup.h"
#include "waveform/record.h"
#include "waveform/rows.h"

#include <imgui.h>

#include <span>

namespace qv::ui::pages::waveform_view {

// The whole widget W (label column, plot, value column) and the plot's horizontal extent; the
// plot has W's top and bottom.
struct PlotFrame {
    ImVec2 widget_min;
    ImVec2 widget_max;
    float plot_left = 0.0f;
    float plot_right = 0.0f;
    float row_height = 32.0f;  // as the panel lays the rows out
    bool named = true;         // the main waveform's: its parts are named for the GUI tests
};

// Paints into `draw`, whose clip rectangle is the visible part of W; rows outside it are skipped.
void paint_waveform_plot(qv::waveform::WaveformRecord record, ImDrawList& draw, const PlotFrame& frame,
                         std::span<const qv::waveform::WaveformPinRow> pin_rows,
                         std::span<const qv::waveform::WaveformBusRow> bus_rows, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
