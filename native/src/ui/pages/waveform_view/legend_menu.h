#pragma once
// The View menu's content: row height, the two trace switches and the colour legend.

#include "ui/shell/font_setup.h"
#include "waveform/view_state.h"

namespace qv::ui::pages::waveform_view {

void waveform_legend_menu(qv::waveform::WaveformViewState& view, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
