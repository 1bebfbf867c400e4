#include "model/device_json_writer.h"

namespace qv::model {
namespace {

void write_optional_text(base::json::JsonWriter& writer, std::string_view key, const std::optional<std::string>& text) {
    writer.key(key);
    if (text) {
        writer.string_value(*text);
    } else {
        writer.null_value();
    }
}

void write_optional_u32(base::json::JsonWriter& writer, std::string_view key, const std::optional<std::uint32_t>& number) {
    writer.key(key);
    if (number) {
        writer.u64_value(*number);
    } else {
        writer.null_value();
    }
}

void write_high_impedance(base::json::JsonWriter& writer, const BsrHighImpedanceControl& control) {
    writer.begin_object();
    write_u32_member(writer, "control_cell", control.control_cell);
    writer.key("disable_value");
    writer.bool_value(control.disable_value);
    if (control.disabled_result != BsrDisabledResult::Z) {
        writer.key("disabled_result");
        writer.string_value(disabled_result_name(control.disabled_result));
    }
    writer.end_object();
}

}  // namespace

void write_u32_member(base::json::JsonWriter& writer, std::string_view key, std::uint32_t number) {
    writer.key(key);
    writer.u64_value(number);
}

void serialize_direction_field(base::json::JsonWriter& writer, PinDirection direction) {
    writer.key("direction");
    writer.string_value(pin_direction_name(direction));
}

void write_pin(base::json::JsonWriter& writer, const Pin& pin) {
    writer.begin_object();
    writer.key("id");
    writer.string_value(pin.id);
    writer.key("name");
    writer.string_value(pin.name);
    write_optional_text(writer, "custom_name", pin.custom_name);
    writer.key("number");
    writer.string_value(pin.number);
    writer.key("port");
    writer.string_value(pin.port);
    serialize_direction_field(writer, pin.direction);
    writer.key("value");
    writer.string_value(logic_state_name(pin.value));
    write_optional_u32(writer, "bsr_cell", pin.bsr_cell);
    write_optional_text(writer, "bsr_function", pin.bsr_function);
    if (pin.bsr_high_impedance) {
        writer.key("bsr_high_impedance");
        write_high_impedance(writer, *pin.bsr_high_impedance);
    }
    if (pin.bsr_output_cell) write_u32_member(writer, "bsr_output_cell", *pin.bsr_output_cell);
    writer.key("visible");
    writer.bool_value(pin.visible);
    write_u32_member(writer, "display_order", pin.display_order);
    writer.end_object();
}

void serialize_pins_field(base::json::JsonWriter& writer, std::span<const Pin> pins) {
    writer.key("pins");
    writer.begin_array();
    for (const Pin& pin : pins) write_pin(writer, pin);
    writer.end_array();
}

void serialize_instruction_field(base::json::JsonWriter& writer, std::string_view key,
                                 const std::optional<JtagInstruction>& instruction) {
    writer.key(key);
    if (!instruction) {
        writer.null_value();
        return;
    }
    writer.begin_object();
    writer.key("name");
    writer.string_value(instruction->name);
    writer.key("opcode");
    writer.string_value(instruction->opcode);
    writer.key("value");
    writer.u64_value(instruction->value);
    writer.end_object();
}

void serialize_idcode_patterns_field(base::json::JsonWriter& writer, std::span<const JtagIdcodePattern> patterns) {
    writer.key("idcode_patterns");
    writer.begin_array();
    for (const JtagIdcodePattern& pattern : patterns) {
        writer.begin_object();
        writer.key("value");
        writer.string_value(pattern.value);
        writer.key("mask");
        writer.string_value(pattern.mask);
        writer.end_object();
    }
    writer.end_array();
}

void write_device(base::json::JsonWriter& writer, const JtagDevice& device) {
    writer.begin_object();
    writer.key("id");
    writer.string_value(device.id);
    writer.key("name");
    writer.string_value(device.name);
    writer.key("manufacturer");
    writer.string_value(device.manufacturer);
    writer.key("part_number");
    writer.string_value(device.part_number);
    write_u32_member(writer, "ir_length", device.ir_length);
    write_optional_u32(writer, "bsr_length", device.bsr_length);
    serialize_pins_field(writer, device.pins);
    write_optional_text(writer, "idcode", device.idcode);
    if (device.idcode_mask) {
        writer.key("idcode_mask");
        writer.string_value(*device.idcode_mask);
    }
    if (!device.idcode_patterns.empty()) serialize_idcode_patterns_field(writer, device.idcode_patterns);
    serialize_instruction_field(writer, "sample_instruction", device.sample_instruction);
    serialize_instruction_field(writer, "idcode_instruction", device.idcode_instruction);
    writer.end_object();
}

void write_workspace_devices(base::json::JsonWriter& writer, std::span<const JtagDevice> devices) {
    for (const JtagDevice& device : devices) write_device(writer, device);
}

std::string device_to_compact_json(const JtagDevice& device) {
    std::string text;
    base::json::JsonWriter writer = base::json::JsonWriter::into(text, base::json::JsonStyle::Compact);
    write_device(writer, device);
    return text;
}

}  // namespace qv::model