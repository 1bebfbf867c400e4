#pragma once
// The `bus_groups` list of a workspace: each Bus as an object with snake_case keys only
// (device_id, device_name, name, msb_index, lsb_index, pins, collapse_member_rows), or as an
// array of those values in that order. `name` is required; collapse_member_rows defaults to true.

#include "base/json/json_events.h"
#include "base/json/json_writer.h"
#include "model/bus_group.h"

#include <memory>
#include <span>
#include <vector>

namespace qv::formats::workspace {

std::unique_ptr<base::json::ValueReader> make_workspace_bus_list_reader(std::vector<model::BusGroup>* out);

// Writes the list as one array value.
void write_workspace_bus_list(base::json::JsonWriter& writer, std::span<const model::BusGroup> buses);

}  // namespace qv::formats::workspace
