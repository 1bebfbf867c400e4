#pragma once
// The waveform panel: label column, plot and value column of every row, with hover details,
// cursor and zoom gestures and the wheel. Paints through paint_waveform_plot.

#include "ui/shell/font_setup.h"
#include "waveform/area_layout.h"
#include "waveform/record.h"
#include "waveform/rows.h"

#include <optional>
#include <span>

namespace qv::ui::pages::waveform_view {

struct PanelRequest {
    std::span<const qv::waveform::WaveformPinRow> pin_rows;
    std::span<const qv::waveform::WaveformBusRow> bus_rows;
    float row_height = 32.0f;
    float min_height = 120.0f;
    float value_column_width = 40.0f;
    bool named = true;  // the main waveform's: its parts are named for the GUI tests
};

// Lays the panel out at the cursor across the available width; returns the plot's left and
// right x, or none when there was no room for a plot.
std::optional<qv::waveform::PlotSpan> waveform_panel(qv::waveform::WaveformRecord record, const PanelRequest& request,
                                                     const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
