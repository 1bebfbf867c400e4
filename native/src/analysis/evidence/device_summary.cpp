/*
 * Summarises a JTAG device as a flat JSON object, giving the number of its pins rather than the
 * pins themselves.
 */
#include "analysis/evidence/device_summary.h"

#include "base/json/json_or_null.h"

namespace qv::analysis::evidence {

using nlohmann::json;

using base::json::or_null;

json device_summary_json(const model::JtagDevice& d) {
    // Every key is present for every device. The opcode is read only when a sample instruction
    // exists; otherwise its key holds null.
    return {{"bsr_length", or_null(d.bsr_length)},
            {"id", d.id},
            {"idcode", or_null(d.idcode)},
            {"ir_length", d.ir_length},
            {"manufacturer", d.manufacturer},
            {"name", d.name},
            {"part_number", d.part_number},
            {"pin_count", d.pins.size()},
            {"sample_instruction", d.sample_instruction ? json(d.sample_instruction->opcode) : json(nullptr)}};
}

}  // namespace qv::analysis::evidence
