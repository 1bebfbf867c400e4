#pragma once
// A 64-bit fingerprint of a pin layout (ids, order, visibility, custom names,
// directions) that tells whether a loaded recording's layout changed since it
// was loaded or last saved.

#include <cstdint>
#include <vector>

#include "model/jtag_device.h"

namespace qv::model {

std::uint64_t pin_layout_fingerprint(const std::vector<Pin>& pins);

}  // namespace qv::model