/*
 * Writes device-model values by handing each record and its shape to the generic record writer.
 * Keys, order and the treatment of absent values are settled by the field tables, not here.
 */
#include "model/device_json_writer.h"

#include "base/json/json_record_writer.h"
#include "model/device_json_fields.h"

namespace qv::model {

void write_pin(base::json::JsonWriter& writer, const Pin& pin) { base::json::write_record(writer, pin, kPinShape); }

void write_device(base::json::JsonWriter& writer, const JtagDevice& device) {
    base::json::write_record(writer, device, kDeviceShape);
}

void write_workspace_devices(base::json::JsonWriter& writer, std::span<const JtagDevice> devices) {
    for (const JtagDevice& device : devices) write_device(writer, device);
}

std::string device_to_compact_json(const JtagDevice& device) {
    std::string text;
    // The writer fills `text` in place, so the string is declared first and outlives it.
    base::json::JsonWriter writer = base::json::JsonWriter::into(text, base::json::JsonStyle::Compact);
    write_device(writer, device);
    return text;
}

}  // namespace qv::model
