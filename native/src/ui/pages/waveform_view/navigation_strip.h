#pragma once
// The time navigation strip under the lanes (left edge, step buttons, track, right edge, RAM and
// disk meters) and the cursor readout in the time ruler's label cell.

#include "ui/shell/font_setup.h"
#include "waveform/record.h"

#include <imgui.h>

namespace qv::ui::pages::waveform_view {

// One row at the cursor across the available width; moves view_start_us and leaves following
// to the caller.
void time_navigation_strip(qv::waveform::WaveformRecord record, const shell::UiFonts& fonts);

// Paints the readout into the cell (min..max), clipped to it.
void time_ruler_caption(qv::waveform::WaveformRecord record, ImDrawList* draw, ImVec2 min, ImVec2 max,
                        const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
