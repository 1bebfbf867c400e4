#pragma once
// The Device page of the central area: the device manager's toolbar, the device details, and
// the chain grid once a chain has been read.

#include "app/adapters/adapters_controller.h"
#include "app/adapters/busy_operations.h"
#include "app/capture/capture_controller.h"
#include "app/capture/capture_roads.h"
#include "app/reports/reports_controller.h"
#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"

#include <span>

namespace qv::ui::pages::devices {

// `selected`: the model's selected device; the page draws a copy of it. `models`: every loaded
// model, which name the chain grid's devices they match.
void device_page(const model::JtagDevice& selected, std::span<const model::JtagDevice> models,
                 app::AdaptersController& adapters, app::CaptureController& capture,
                 app::ReportsController& reports, const app::CaptureRoads& roads, app::BusyOperations busy, bool chinese,
                 const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::devices
