#pragma once
// The checks of a device model that refuse a capture before anything reaches the cable.

#include <optional>

#include "backends/backend_errors.h"
#include "model/jtag_device.h"

namespace qv::app {

// The SAMPLE instruction is missing, its opcode and value disagree, or it came from a workspace
// file and has not been reviewed; nothing when it can be shifted as it is.
std::optional<backends::CaptureStartError> sample_refusal(const model::JtagDevice& device);

// The boundary register cannot be shifted as described: BOUNDARY_LENGTH missing, too long, zero
// (or a zero instruction register), or shorter than the cells the pins name, which would capture
// a register too short and show levels read from nowhere.
std::optional<backends::CaptureStartError> register_refusal(const model::JtagDevice& device);

}  // namespace qv::app
