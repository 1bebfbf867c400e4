#pragma once
// The waveform area of one record: the time ruler row, the scrolling lane area holding the
// panel, and the navigation strip, with the ruler's cursors, the view's keyboard shortcuts and
// following of the newest sample. scroll_area_with_id wraps it for the panes other than the
// main tab (CPU package waveform, compare panes).

#include "app/frame/frame_context.h"
#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"
#include "waveform/record.h"
#include "waveform/rows.h"

#include <span>
#include <string_view>

namespace qv::ui::pages::waveform_view {

void waveform_vertical_layout(qv::waveform::WaveformRecord record, std::span<const qv::waveform::WaveformPinRow> pin_rows,
                              std::span<const qv::waveform::WaveformBusRow> bus_rows, app::FrameContext& ctx,
                              const shell::UiFonts& fonts, bool named = true);

// A whole pane under its own id salt: frame rate, the compact toolbar and the layout over the
// device's visible waveform pins (no Bus rows).
void scroll_area_with_id(qv::waveform::WaveformRecord record, std::span<const model::Pin> pins, std::string_view id,
                         app::FrameContext& ctx, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
