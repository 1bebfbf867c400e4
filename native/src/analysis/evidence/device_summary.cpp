#include "analysis/evidence/device_summary.h"

namespace qv::analysis::evidence {

using nlohmann::json;

namespace {

template <typename T>
json or_null(const std::optional<T>& value) {
    return value ? json(*value) : json(nullptr);
}

}  // namespace

json device_summary_json(const model::JtagDevice& d) {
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
