/*
 * Describes each record of the device model as a table that serves both reading and writing. An
 * entry pairs a field's keys with a factory for its reader and a function that writes it, and a
 * shape then ties the table to the record's name. Nested records are reached through their own
 * shapes, so a device leads to its pins and a pin to its high-impedance control. The order of
 * entries is part of the format: it is the order of writing and the positions of the array form.
 */
#include "model/device_json_fields.h"

#include "base/json/json_record_writer.h"
#include "model/device_json_reader.h"

#include <array>

namespace qv::model {
namespace {

namespace json = base::json;

using H = BsrHighImpedanceControl;
// An entry holds the snake_case key, a second key (empty when there is no other spelling), the
// reader factory and the writer. The factory hands out a pointer into the record `r`, so the
// record must stay at its address until that field has been read.
const std::array<json::FieldSpec<H>, 3> kHighImpedanceFields = {{
    {"control_cell", "controlCell", [](H& r) { return json::read_u32(&r.control_cell); }, json::write_member<&H::control_cell>},
    {"disable_value", "disableValue", [](H& r) { return json::read_bool(&r.disable_value); },
     json::write_member<&H::disable_value>},
    {"disabled_result", "disabledResult", [](H& r) { return make_disabled_result_reader(&r.disabled_result); },
     [](json::JsonWriter& writer, std::string_view key, const H& r) {
         // Returning before the key is written matters, since a key without a value would break
         // the object. A control with Z therefore has two members, and one with KEEPER has three.
         if (r.disabled_result == BsrDisabledResult::Z) return;  // the default is left out
         writer.key(key);
         writer.string_value(disabled_result_name(r.disabled_result));
     }},
}};

using I = JtagInstruction;
// The opcode text and the numeric value are stored side by side; neither is derived from the other
// here.
const std::array<json::FieldSpec<I>, 3> kInstructionFields = {{
    {"name", "", [](I& r) { return json::read_text(&r.name); }, json::write_member<&I::name>},
    {"opcode", "", [](I& r) { return json::read_text(&r.opcode); }, json::write_member<&I::opcode>},
    {"value", "", [](I& r) { return json::read_u64(&r.value); }, json::write_member<&I::value>},
}};

using P = JtagIdcodePattern;
const std::array<json::FieldSpec<P>, 2> kPatternFields = {{
    {"value", "", [](P& r) { return json::read_text(&r.value); }, json::write_member<&P::value>},
    {"mask", "", [](P& r) { return json::read_text(&r.mask); }, json::write_member<&P::mask>},
}};

// The second key is usually the camelCase spelling, but for direction it is `type`. An absent
// bsr_cell is written as null, while an absent bsr_output_cell or bsr_high_impedance gives no
// member at all.
const std::array<json::FieldSpec<Pin>, 13> kPinFields = {{
    {"id", "", [](Pin& r) { return json::read_text(&r.id); }, json::write_member<&Pin::id>},
    {"name", "", [](Pin& r) { return json::read_text(&r.name); }, json::write_member<&Pin::name>},
    {"custom_name", "customName", [](Pin& r) { return json::read_optional_text(&r.custom_name); },
     json::write_member<&Pin::custom_name>},
    {"number", "", [](Pin& r) { return json::read_text(&r.number); }, json::write_member<&Pin::number>},
    {"port", "", [](Pin& r) { return json::read_text(&r.port); }, json::write_member<&Pin::port>},
    {"direction", "type", [](Pin& r) { return make_direction_reader(&r.direction); },
     [](json::JsonWriter& writer, std::string_view key, const Pin& r) {
         // The name comes from the same table that the direction reader searches, so a written
         // direction can be read back.
         writer.key(key);
         writer.string_value(pin_direction_name(r.direction));
     }},
    {"value", "", [](Pin& r) { return make_logic_state_reader(&r.value); },
     [](json::JsonWriter& writer, std::string_view key, const Pin& r) {
         // Writes low, high, z or x, which the level reader accepts. A level read as 1 or true is
         // thus written back as high.
         writer.key(key);
         writer.string_value(logic_state_name(r.value));
     }},
    {"bsr_cell", "bsrCell", [](Pin& r) { return json::read_optional_u32(&r.bsr_cell); }, json::write_member<&Pin::bsr_cell>},
    {"bsr_function", "bsrFunction", [](Pin& r) { return json::read_optional_text(&r.bsr_function); },
     json::write_member<&Pin::bsr_function>},
    {"bsr_high_impedance", "bsrHighImpedance", [](Pin& r) { return make_high_impedance_reader(&r.bsr_high_impedance); },
     json::write_nested_member<&Pin::bsr_high_impedance, kHighImpedanceShape, json::Absent::LeftOut>},
    {"bsr_output_cell", "bsrOutputCell", [](Pin& r) { return json::read_optional_u32(&r.bsr_output_cell); },
     json::write_member<&Pin::bsr_output_cell, json::Absent::LeftOut>},
    {"visible", "", [](Pin& r) { return json::read_bool(&r.visible); }, json::write_member<&Pin::visible>},
    {"display_order", "displayOrder", [](Pin& r) { return json::read_u32(&r.display_order); },
     json::write_member<&Pin::display_order>},
}};

using D = JtagDevice;
// The compact text made from this table is what the fingerprint is taken from. Reordering entries,
// renaming a first key or changing which absent values are left out changes that text for the
// devices concerned.
const std::array<json::FieldSpec<D>, 12> kDeviceFields = {{
    {"id", "", [](D& r) { return json::read_text(&r.id); }, json::write_member<&D::id>},
    {"name", "", [](D& r) { return json::read_text(&r.name); }, json::write_member<&D::name>},
    {"manufacturer", "", [](D& r) { return json::read_text(&r.manufacturer); }, json::write_member<&D::manufacturer>},
    {"part_number", "partNumber", [](D& r) { return json::read_text(&r.part_number); }, json::write_member<&D::part_number>},
    {"ir_length", "irLength", [](D& r) { return json::read_u32(&r.ir_length); }, json::write_member<&D::ir_length>},
    {"bsr_length", "bsrLength", [](D& r) { return json::read_optional_u32(&r.bsr_length); }, json::write_member<&D::bsr_length>},
    {"pins", "", [](D& r) { return make_pin_list_reader(&r.pins); }, json::write_nested_member<&D::pins, kPinShape>},
    {"idcode", "", [](D& r) { return json::read_optional_text(&r.idcode); }, json::write_member<&D::idcode>},
    {"idcode_mask", "idcodeMask", [](D& r) { return json::read_optional_text(&r.idcode_mask); },
     json::write_member<&D::idcode_mask, json::Absent::LeftOut>},
    {"idcode_patterns", "idcodePatterns", [](D& r) { return make_idcode_patterns_reader(&r.idcode_patterns); },
     json::write_nested_member<&D::idcode_patterns, kPatternShape, json::Absent::LeftOut>},
    {"sample_instruction", "sampleInstruction", [](D& r) { return make_instruction_reader(&r.sample_instruction); },
     json::write_nested_member<&D::sample_instruction, kInstructionShape>},
    {"idcode_instruction", "idcodeInstruction", [](D& r) { return make_instruction_reader(&r.idcode_instruction); },
     json::write_nested_member<&D::idcode_instruction, kInstructionShape>},
}};

}  // namespace

// The tables above already name these shapes as template arguments. That works because the header
// declares them extern, which also gives these const objects external linkage; without that
// declaration they would be private to this source.
const json::RecordShape<BsrHighImpedanceControl> kHighImpedanceShape{"BsrHighImpedanceControl",
                                                                           kHighImpedanceFields, 2};
const json::RecordShape<JtagInstruction> kInstructionShape{"JtagInstruction", kInstructionFields, 3};
const json::RecordShape<JtagIdcodePattern> kPatternShape{"JtagIdcodePattern", kPatternFields, 2};
const json::RecordShape<Pin> kPinShape{"Pin", kPinFields, 0};
const json::RecordShape<JtagDevice> kDeviceShape{"JtagDevice", kDeviceFields, 0};

}  // namespace qv::model
