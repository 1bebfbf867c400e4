#pragma once
// The View menu's content: row height, the two trace switches and the colour legend.

#include "ui/shell/font_setup.h"
#include "waveform/toolbar_model.h"
#include "capture/waveform_view_state.h"

namespace qv::ui::pages::waveform_view {

void waveform_legend_menu(qv::capture::WaveformViewState& view, const shell::UiFonts& fonts);

// The page's own entries after the legend, under a separator, when it has any.
void view_menu_extra(const qv::waveform::ToolbarContext& context);

}  // namespace qv::ui::pages::waveform_view
