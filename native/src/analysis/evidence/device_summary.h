#pragma once
// How the exported reports describe a device model: the members they all give, to which each
// report adds its own (pin counts of its kind, the IDCODE mask).

#include "model/jtag_device.h"

#include <nlohmann/json.hpp>

namespace qv::analysis::evidence {

// {bsr_length, id, idcode, ir_length, manufacturer, name, part_number, pin_count,
// sample_instruction}; absent values are null.
nlohmann::json device_summary_json(const model::JtagDevice& device);

}  // namespace qv::analysis::evidence
