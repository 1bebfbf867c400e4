#pragma once
// The Cable and device popup's content: device combo box, adapter combo box, Refresh and
// Connect/Disconnect, and the FTDI driver notice.

#include "app/adapters/adapters_controller.h"
#include "app/adapters/busy_operations.h"
#include "app/capture/capture_controller.h"
#include "app/capture/capture_roads.h"
#include "app/model/model_controller.h"

#include <cstddef>
#include <functional>

namespace qv::ui::pages::toolbar {

// Draws the panel and acts on it; closes the surrounding popup after Connect or Disconnect.
// `busy` is the application's busy state as the frame reached the panel; choose_device shows
// another device model.
void cable_and_device_panel(app::ModelController& model, app::AdaptersController& adapters, app::CaptureController& capture,
                            const app::CaptureRoads& roads, app::BusyOperations busy,
                            const std::function<void(std::size_t)>& choose_device);

}  // namespace qv::ui::pages::toolbar
