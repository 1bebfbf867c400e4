#pragma once
// The waveform tab's body (disk-cache notice, frame rate, rows, toolbar, area) and the opening
// screen shown instead while a recording loads into the main waveform.

#include "app/frame/frame_context.h"
#include "app/capture/capture_controller.h"
#include "model/bus_group.h"
#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"

#include <imgui.h>

#include <functional>
#include <span>
#include <string_view>

namespace qv::ui::pages::waveform_view {

// bus_view_entry draws the toolbar View menu's Bus View submenu (the pins' own page).
void waveform_body(app::CaptureController& capture, std::span<const model::Pin> pins, std::span<const model::BusGroup> buses,
                   const std::function<void()>& bus_view_entry, app::FrameContext& ctx, const shell::UiFonts& fonts);

// "Opening {file}" over a progress bar of 360 points, centred across the available width.
void waveform_opening_screen(std::string_view file, ImU32 text_colour, float fraction, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
