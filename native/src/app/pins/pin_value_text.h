#pragma once
// The text of a pin's sampled level and its output driver, e.g. "1", "1/0", "1/Z (PULL1)".

#include "model/jtag_device.h"

#include <optional>
#include <string>

namespace qv::app {

// Empty while the pin is not sampled. `drive` is none for a pin without an output driver; a
// released driver (Z) names the BSDL disable result unless that is plain Z.
std::string pin_value_text(model::LogicState level, std::optional<model::LogicState> drive,
                           std::optional<model::BsrDisabledResult> disabled_result, bool sampled);

}  // namespace qv::app
