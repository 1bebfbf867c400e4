#pragma once
// The Chip page's inspector of the current pin, ending with a separator.

#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"

#include <cstddef>
#include <optional>
#include <span>

namespace qv::ui::pages::pins {

void ball_inspector_panel(std::span<const model::Pin> pins, std::optional<std::size_t> current_pin, bool sampled,
                          bool chinese, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
