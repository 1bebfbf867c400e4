#pragma once
// The toolbar's time-scale controls: zoom buttons, the Time/div field with its reset menu, the
// unit selector, Fit and the Follow toggle. Each applies its action at once.

#include "ui/shell/font_setup.h"
#include "waveform/record.h"

namespace qv::ui::pages::waveform_view {

// Lucide's zoom-out and zoom-in pictograms.
inline constexpr char32_t kZoomOutGlyph = 0xE11C;
inline constexpr char32_t kZoomInGlyph = 0xE13D;
inline constexpr float kZoomGlyphSize = 14.0f;
inline constexpr float kTimeDivFieldWidth = 58.0f;
inline constexpr float kUnitSelectorWidth = 66.0f;

// The zoom buttons; `compact` leaves the key hints out of the tooltips.
void zoom_out_button(qv::waveform::WaveformRecord record, const shell::UiFonts& fonts, bool compact);
void zoom_in_button(qv::waveform::WaveformRecord record, const shell::UiFonts& fonts, bool compact);
// The Time/div field, its tooltip and its "Reset to default scale" context menu.
void time_div_field(qv::waveform::WaveformRecord record);
void time_scale_unit_selector(qv::waveform::WaveformRecord record);
void fit_button(qv::waveform::WaveformRecord record, bool compact);
float follow_toggle_width();
void follow_toggle(qv::waveform::WaveformRecord record);

}  // namespace qv::ui::pages::waveform_view
