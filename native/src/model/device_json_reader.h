#pragma once
// Readers of the device model's JSON form. Every record is accepted as an object (members
// in any order, snake_case or camelCase keys, a field given twice refused, unknown members
// skipped) or as an array of its fields by position. Failures are the reader's sentences
// with the JSON position appended; nothing partly read is returned.

#include "base/result.h"
#include "base/json/json_events.h"
#include "model/jtag_device.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::model {

// Readers for document readers that embed device-model values (each consumes one value).
std::unique_ptr<base::json::ValueReader> make_workspace_devices_reader(std::vector<JtagDevice>* out);
std::unique_ptr<base::json::ValueReader> make_recording_device_reader(std::optional<JtagDevice>* out);
std::unique_ptr<base::json::ValueReader> make_pin_list_reader(std::vector<Pin>* out);
std::unique_ptr<base::json::ValueReader> make_direction_reader(PinDirection* out);
std::unique_ptr<base::json::ValueReader> make_logic_state_reader(LogicState* out);
std::unique_ptr<base::json::ValueReader> make_high_impedance_reader(std::optional<BsrHighImpedanceControl>* out);
std::unique_ptr<base::json::ValueReader> make_disabled_result_reader(BsrDisabledResult* out);
std::unique_ptr<base::json::ValueReader> make_instruction_reader(std::optional<JtagInstruction>* out);
std::unique_ptr<base::json::ValueReader> make_idcode_patterns_reader(std::vector<JtagIdcodePattern>* out);

// The device list of a workspace: `json_text` holds exactly that array.
Result<std::vector<JtagDevice>, std::string> deserialize_workspace_devices(std::string_view json_text);

// The `device` value of a recording (null gives no device), drawn from a byte source:
// the decompressed stream of a .qm file or the text of a legacy recording. A failure of
// the source is returned unchanged.
Result<std::optional<JtagDevice>, std::string> deserialize_recording_device(
    const base::json::ByteChunkSource& source);

// As above over text held in memory.
Result<std::optional<JtagDevice>, std::string> deserialize_recording_device_text(std::string_view json_text);

}  // namespace qv::model