#pragma once
// The main waveform toolbar at one of its four levels, and the measured width of each of its
// items, from which the level that fits is chosen before anything is drawn.

#include "ui/shell/font_setup.h"
#include "waveform/record.h"
#include "waveform/toolbar_level.h"
#include "waveform/toolbar_model.h"

namespace qv::ui::pages::waveform_view {

// Every item's width as it would be drawn this frame (in the current font and style).
qv::waveform::ToolbarItemWidths measure_toolbar_items(qv::waveform::WaveformRecord record,
                                                      const qv::waveform::ToolbarContext& context, const shell::UiFonts& fonts);

// Lays the row out at the cursor and applies the user's actions at once.
void waveform_toolbar(qv::waveform::WaveformRecord record, qv::waveform::ToolbarLevel level,
                      qv::waveform::ToolbarContext& context, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
