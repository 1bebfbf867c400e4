#pragma once
// The Details drawer's body: the section tabs with the close button, and the page of the
// selected section (Capture, Connection, Pin or Agent).

#include "app/adapters/adapters_controller.h"
#include "app/adapters/busy_operations.h"
#include "app/agent/agent_controller.h"
#include "app/capture/capture_controller.h"
#include "app/pins/pins_controller.h"
#include "app/window/window_controller.h"
#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::details {

// Draws the header, a separator and the scrolled page; sets `close_requested` when the close
// button was clicked (the caller closes the drawer after drawing). `device`: the model's selected
// device.
void details_drawer_frame(app::WindowController& window, app::CaptureController& capture, const app::AdaptersController& adapters,
                          const app::PinsController& pins, const app::AgentController& agent, const model::JtagDevice& device,
                          app::BusyOperations busy, bool chinese, bool& close_requested, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::details
