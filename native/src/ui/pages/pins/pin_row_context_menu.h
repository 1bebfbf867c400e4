#pragma once
// The content of the context menu on a pin's name: rename, show or hide, move, trigger, copy.
// It only returns the chosen action; the Pins drawer carries it out after the frame.

#include "app/pins/pin_row_action.h"
#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"

#include <cstddef>
#include <optional>

namespace qv::ui::pages::pins {

// Fixed pins get the short form; `target_count` (the pins the scoped items act on) adds
// " (N pins)" to those items from 2 on.
std::optional<app::PinRowAction> pin_row_context_menu(const model::Pin& pin, std::size_t target_count, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
