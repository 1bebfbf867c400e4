#pragma once
// The searchable pin table the Chip page shows when the package has no ball grid.

#include "capture/waveform_history.h"
#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"

#include <cstddef>
#include <optional>
#include <span>

namespace qv::ui::pages::pins {

// One 25-point row per listed pin, laid out only while in view; a click on a name puts that
// pin into clicked_pin.
void device_pin_table(std::span<const std::size_t> rows, std::span<const model::Pin> pins,
                      std::optional<std::size_t> current_pin, const capture::WaveformHistory& history,
                      std::optional<std::size_t>& clicked_pin, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
