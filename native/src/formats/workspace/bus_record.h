#pragma once
// The JSON form of a Bus in a workspace file: the BusGroup record (device_id, device_name,
// name, msb_index, lsb_index, pins, collapse_member_rows, written in that order) and its
// members (pin_id, pin_number, pin_name). Read as an object (snake_case keys only, any order,
// a key given twice refused, unknown keys skipped) or as an array of the fields by position.
// A Bus without `name` is refused; the other fields have defaults (collapse_member_rows true).

#include "base/json/json_events.h"
#include "base/json/json_writer.h"
#include "base/result.h"
#include "model/bus_group.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats::workspace {

// Readers for the workspace document reader: one Bus, or the `bus_groups` list.
std::unique_ptr<base::json::ValueReader> make_bus_group_reader(model::BusGroup* out);
std::unique_ptr<base::json::ValueReader> make_bus_groups_reader(std::vector<model::BusGroup>* out);

// Writes one Bus as an object, or the list as an array, at the writer's place.
void write_bus_group(base::json::JsonWriter& writer, const model::BusGroup& bus);
void write_bus_groups(base::json::JsonWriter& writer, std::span<const model::BusGroup> buses);

// A `bus_groups` list on its own (the text holds exactly that array); the failure is the
// reader's sentence with its position.
Result<std::vector<model::BusGroup>, std::string> read_bus_groups_json(std::string_view json_text);

}  // namespace qv::formats::workspace
