#pragma once
// The input schemas of the MCP tools that are built rather than written out: the object without
// arguments, the board-control choice of six actions and the timing-check request. Every number
// in them is an integer; objects are sorted maps, so insertion order never reaches the wire.

#include <nlohmann/json.hpp>

namespace qv::agent::mcp {

// {"type": "object", "properties": {}, "additionalProperties": false}; a fresh value per call.
nlohmann::json empty_input_schema();

// An object of six alternatives told apart by the const `action`; only write_control takes `control`.
nlohmann::json de1_control_input_schema();

// The timing-check request: `checks`, one to 64 of delay, order, quiet_before, pulse_width, period.
nlohmann::json tool_input_schemas();

}  // namespace qv::agent::mcp
