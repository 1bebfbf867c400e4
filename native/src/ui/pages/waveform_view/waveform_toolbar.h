#pragma once
// The waveform tab's toolbar row (levels 0 to 3 by the tab's width, with the trigger controls,
// the Scans menu and the clear-all button) and the compact toolbar of the other waveform panes.

#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"
#include "waveform/record.h"

#include <functional>
#include <span>

namespace qv::ui::pages::waveform_view {

// Trigger candidates, toolbar context, level choice, the toolbar itself and a pending jump to
// a picked scan, for the main waveform tab. bus_view_entry draws the View menu's Bus View
// submenu (the pins' own page).
void waveform_toolbar_row(qv::waveform::WaveformRecord record, std::span<const model::Pin> pins, bool scan_running,
                          const std::function<void()>& bus_view_entry, const shell::UiFonts& fonts);

// One row for the CPU package waveform and the compare panes.
void compact_waveform_toolbar(qv::waveform::WaveformRecord record, const shell::UiFonts& fonts, std::string_view widget_prefix);

}  // namespace qv::ui::pages::waveform_view
