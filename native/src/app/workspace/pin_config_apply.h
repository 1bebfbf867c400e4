#pragma once
// Applying a legacy pin configuration to one device in place: each setting finds its pin by id,
// else package number, else name (both ignoring ASCII case; the last pin with a key wins), the
// pins no setting found are numbered on after the settings, and the display order is made dense.

#include "formats/workspace/pin_config.h"
#include "model/jtag_device.h"

#include <cstddef>

namespace qv::app {

struct PinConfigOutcome {
    std::size_t matched = 0;   // distinct pins found
    std::size_t missing = 0;   // settings minus matched, never below 0
    bool other_device = false;  // the file names another device by both id and name
};

PinConfigOutcome apply_pin_config(model::JtagDevice& device, const formats::workspace::PinViewConfig& config);

}  // namespace qv::app
