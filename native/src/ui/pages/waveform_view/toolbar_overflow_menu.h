#pragma once
// The toolbar's overflow menu ("More waveform controls"): at level 3 the trigger and Follow,
// then the View, Scans and help submenus.

#include "ui/shell/font_setup.h"
#include "waveform/record.h"
#include "waveform/toolbar_level.h"
#include "waveform/toolbar_model.h"

namespace qv::ui::pages::waveform_view {

// Lucide's "ellipsis" pictogram.
inline constexpr char32_t kOverflowGlyph = 0xE0B6;
inline constexpr float kOverflowGlyphSize = 16.0f;

// The icon button and, while open, its menu.
void waveform_toolbar_overflow_button(qv::waveform::WaveformRecord record, qv::waveform::ToolbarLevel level,
                                      qv::waveform::ToolbarContext& context, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
