#pragma once
// The lower sections of the Device page: the developer check of the qm_io_demo design and the
// result of the last waveform validation.

#include "app/adapters/busy_operations.h"
#include "app/capture/capture_controller.h"
#include "app/reports/reports_controller.h"
#include "ui/shell/font_setup.h"

#include <string_view>

namespace qv::ui::pages::devices {

// 14 points of space, then a strong title in the semibold font.
void section_title(std::string_view text, const shell::UiFonts& fonts);

// Drawn only while QUELLMAR_DEVELOPER_TOOLS is "1": the instructions, the check button and the
// last analysis snapshot.
void io_demo_section(app::ReportsController& reports, app::BusyOperations busy, bool chinese, const shell::UiFonts& fonts);

// "Waveform validation" with its grid, or the grey hint before any validation.
void waveform_validation_section(const app::CaptureController& capture, bool chinese, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::devices
