#pragma once
// The texts of a pin's level and driver shared by the pin views: "1", "1/Z", "0/Z (PULL1)".

#include "model/jtag_device.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv::app {

// "0", "1", "Z" or "X".
std::string_view level_letter(model::LogicState state);

// Empty when not sampled; else the level letter, then "/" and the driver's letter when the pin
// has an output driver (none means it has none), and after a released driver the word of a
// disabled result other than Z in parentheses.
std::string pin_value_text(model::LogicState level, std::optional<model::LogicState> driver,
                           std::optional<model::BsrDisabledResult> disabled_result, bool sampled);

}  // namespace qv::app
