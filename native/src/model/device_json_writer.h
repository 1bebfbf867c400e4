#pragma once
// The JSON form of a device model, shared by the fingerprint (compact, in memory),
// workspaces (pretty) and recordings (compact, into the compressed stream). Members are
// written in declaration order with snake_case keys; which absent values are written as
// null and which are left out is fixed per member.

#include "model/jtag_device.h"
#include "base/json/json_writer.h"

#include <span>
#include <string>

namespace qv::model {

void write_pin(base::json::JsonWriter& writer, const Pin& pin);
void write_device(base::json::JsonWriter& writer, const JtagDevice& device);

// Writes each device as one element of the array the caller has opened.
void write_workspace_devices(base::json::JsonWriter& writer, std::span<const JtagDevice> devices);

// The compact text of one device object (the fingerprint's canonical text).
std::string device_to_compact_json(const JtagDevice& device);

}  // namespace qv::model