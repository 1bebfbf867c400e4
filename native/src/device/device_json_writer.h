#pragma once
// The JSON form of a device model, shared by the fingerprint (compact, in memory),
// workspaces (pretty) and recordings (compact, into the compressed stream). Members are
// written in declaration order with snake_case keys; which absent values are written as
// null and which are left out is fixed per member.

#include "device/jtag_device.h"
#include "device/json_writer.h"

#include <span>
#include <string>
#include <string_view>

namespace qv {

// Member writers for documents that write a device object member by member.
void write_u32_member(JsonWriter& writer, std::string_view key, std::uint32_t number);
void serialize_pins_field(JsonWriter& writer, std::span<const Pin> pins);
void serialize_instruction_field(JsonWriter& writer, std::string_view key,
                                 const std::optional<JtagInstruction>& instruction);
// Callers write this member only when the list is not empty.
void serialize_idcode_patterns_field(JsonWriter& writer, std::span<const JtagIdcodePattern> patterns);
void serialize_direction_field(JsonWriter& writer, PinDirection direction);

void write_pin(JsonWriter& writer, const Pin& pin);
void write_device(JsonWriter& writer, const JtagDevice& device);

// Writes each device as one element of the array the caller has opened.
void write_workspace_devices(JsonWriter& writer, std::span<const JtagDevice> devices);

// The compact text of one device object (the fingerprint's canonical text).
std::string device_to_compact_json(const JtagDevice& device);

}  // namespace qv
