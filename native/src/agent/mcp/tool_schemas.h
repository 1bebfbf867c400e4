#pragma once
// The input schemas that several MCP tools share or that are built rather than written out: the
// object without arguments, the paged read, the board-control choice of six actions and the
// timing-check request. Every number in the built ones is an integer; objects are sorted maps,
// so insertion order never reaches the wire. A schema only one tool uses is written beside its
// route parser.

#include <nlohmann/json.hpp>

namespace qv::agent::mcp {

// {"type": "object", "properties": {}, "additionalProperties": false}; a fresh value per call.
nlohmann::json empty_input_schema();

// An object of six alternatives told apart by the const `action`; only write_control takes `control`.
nlohmann::json de1_control_input_schema();

// The timing-check request: `checks`, one to 64 of delay, order, quiet_before, pulse_width, period.
nlohmann::json check_timing_input_schema();

// The one input of a paged read: {"limit": 1 to 1000, 200 when left out}.
inline constexpr char limit_input_schema[] =
    R"({"type":"object","properties":{"limit":{"type":"integer","minimum":1,"maximum":1000,"default":200}},"additionalProperties":false})";

}  // namespace qv::agent::mcp
