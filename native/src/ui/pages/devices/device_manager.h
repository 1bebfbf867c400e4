#pragma once
// The JTAG device manager: its toolbar row (Scan Chain, Export Diagnostics), the interface-file
// chooser of an FTDI board OpenOCD drives, and the rows of the chain grid.

#include "app/adapters/adapters_controller.h"
#include "app/adapters/busy_operations.h"
#include "app/capture/capture_controller.h"
#include "app/capture/capture_roads.h"
#include "app/reports/reports_controller.h"
#include "ui/shell/font_setup.h"

#include <span>

namespace qv::ui::pages::devices {

void jtag_device_manager(app::AdaptersController& adapters, app::CaptureController& capture, app::ReportsController& reports,
                         const app::CaptureRoads& roads, app::BusyOperations busy, const shell::UiFonts& fonts);
// The selected FTDI board's OpenOCD interface file, while it is to be chosen.
void interface_file_chooser(app::AdaptersController& adapters);
// The header and one row per TAP, into the four-column table the page opened.
// `given`: the user's IR lengths, edited in place for TAPs whose length nothing else gives.
void idcode_device_table(const backends::ChainScanReport& report, std::span<const model::JtagDevice> models,
                         std::vector<std::optional<std::uint32_t>>& given,
                         const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::devices
