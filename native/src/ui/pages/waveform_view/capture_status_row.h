#pragma once
// The capture status row at the bottom of the main window: the capture state with its dot and
// detail, then from the right edge the log toggle, the statistics line and the Capture Quality
// menu.

#include "app/adapters/adapters_controller.h"
#include "app/capture/capture_controller.h"
#include "app/recording/recording_controller.h"
#include "app/shared_services.h"
#include "app/window/window_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::waveform_view {

// What the row draws and acts on, lent for the one frame.
struct CaptureStatusParts {
    app::CaptureController& capture;
    const app::AdaptersController& adapters;
    const app::RecordingController& recording;
    app::WindowController& window;
    const app::SharedServices& services;
};

// The whole row at the cursor: state, separator, then capture_status_bar.
void capture_state_label(const CaptureStatusParts& parts, const shell::UiFonts& fonts);

// The right-aligned part of the row; the log toggle opens and closes the log drawer.
void capture_status_bar(const CaptureStatusParts& parts, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
