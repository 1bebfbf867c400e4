#pragma once
// The Chip page's first row: device name, package counts, capture state and the instruction.

#include "app/capture/capture_controller.h"
#include "app/pins/chip_layout.h"
#include "ui/shell/font_setup.h"

#include <optional>
#include <string>

namespace qv::ui::pages::pins {

// replay_file: the name of the recording being replayed, if any.
void chip_summary_panel(const app::CaptureController& capture, const std::optional<std::string>& replay_file, bool chinese,
                        const model::JtagDevice& device, const app::ChipCounts& counts, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
