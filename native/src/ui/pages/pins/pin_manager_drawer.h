#pragma once
// The Pins drawer "native-pin-manager": its header, the switch between the waveform's pins and
// all pins, and the lanes list or the pin table. The lists report what the user did; the
// drawer applies the reports after drawing them.

#include "app/frame/frame_context.h"
#include "app/capture/capture_controller.h"
#include "app/pins/pins_controller.h"
#include "app/recording/recording_controller.h"
#include "app/window/window_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::pins {

// Draws the drawer's contents into the current window (the panel the main window placed).
// `device` is the selected device, whose pins the drawer's actions reorder and show or hide.
void pin_manager_drawer(app::PinsController& pins, app::CaptureController& capture, app::WindowController& window,
                        app::RecordingController& recording, model::JtagDevice& device, app::FrameContext& ctx,
                        const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
