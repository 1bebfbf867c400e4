#pragma once
// The Chip page: the selected device's package as a ball map or a pin table, with its summary,
// filters, legend and the inspector of the current pin. `device` is the selected device,
// `replay_file` the recording being replayed, if any.

#include "app/capture/capture_controller.h"
#include "app/pins/pins_controller.h"
#include "app/window/window_controller.h"
#include "ui/shell/font_setup.h"

#include <optional>
#include <string>

namespace qv::ui::pages::pins {

void chip_package_view(app::PinsController& pins, app::WindowController& window, const model::JtagDevice& device,
                       const app::CaptureController& capture, const std::optional<std::string>& replay_file, bool chinese,
                       const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
