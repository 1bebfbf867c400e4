#pragma once
// The cursor buttons A, B and C with their tooltips, and Clear (shown while a cursor is set).

#include "ui/shell/font_setup.h"
#include "waveform/record.h"

#include <cstddef>
#include <span>

namespace qv::ui::pages::waveform_view {

inline constexpr float kCursorButtonMinWidth = 22.0f;
inline constexpr float kCursorButtonMinHeight = 20.0f;

float cursor_button_width(const shell::UiFonts& fonts, std::size_t cursor);
void cursor_button(qv::waveform::WaveformRecord record, std::span<const model::CaptureSegment> segments,
                   const shell::UiFonts& fonts, std::size_t cursor);
// Zero while no cursor has a time (Clear is not drawn then).
float clear_cursors_button_width(qv::waveform::WaveformRecord record);
void clear_cursors_button(qv::waveform::WaveformRecord record);

}  // namespace qv::ui::pages::waveform_view
