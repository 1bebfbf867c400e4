/*
 * Builds JSON Schema values for tool inputs out of small helpers, each returning a fresh value.
 * Signal and edge references are nested into the five kinds of timing check, and those become the
 * alternatives of the check_timing request; the board-control schema is assembled in a loop over
 * its actions. Closed objects go through object_schema, except the board-control alternatives,
 * which are written in place. The result is plain data for the catalogue to advertise.
 */
#include "agent/mcp/tool_schemas.h"

#include <array>
#include <string_view>

namespace qv::agent::mcp {
namespace {

using nlohmann::json;

// An empty required list is left out of the schema rather than written as []. With
// additionalProperties false a misspelt key fails the schema instead of passing unnoticed.
json object_schema(json properties, json required) {
    json schema = {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (!required.empty()) schema["required"] = std::move(required);
    return schema;
}

json non_negative_integer() { return {{"type", "integer"}, {"minimum", 0}}; }

// One waveform signal, by its name or by its pin index.
json signal_ref_schema() {
    return {{"anyOf", json::array({{{"type", "string"}, {"minLength", 1}}, {{"type", "integer"}, {"minimum", 0}}})}};
}

// The n-th edge of a signal.
json edge_ref_schema() {
    json properties = {
        {"signal", signal_ref_schema()},
        {"edge", {{"type", "string"}, {"enum", json::array({"rising", "falling", "any"})}, {"default", "any"}}},
        {"occurrence", {{"type", "integer"}, {"minimum", 1}, {"default", 1}}},
        {"after_us", non_negative_integer()},
    };
    // Only signal is required: by the defaults any and 1, {"signal": 3} stands for the first edge
    // in either direction on pin 3.
    return object_schema(std::move(properties), json::array({"signal"}));
}

json check_id_schema() { return {{"type", "string"}, {"minLength", 1}, {"maxLength", 64}}; }

json check_source_schema() {
    return {{"type", "string"}, {"maxLength", 512}, {"description", "Where the limit comes from, e.g. power_seq.v:12 T_RESET_DELAY"}};
}

// The const on type keeps the alternatives of the oneOf apart: a oneOf needs exactly one match,
// and no two kinds share a value.
json kind_const(std::string_view kind) { return {{"const", std::string(kind)}}; }

json delay_check_schema() {
    json properties = {{"type", kind_const("delay")},       {"id", check_id_schema()},
                       {"from", edge_ref_schema()},         {"to", edge_ref_schema()},
                       {"min_us", non_negative_integer()},  {"max_us", non_negative_integer()},
                       {"source", check_source_schema()}};
    // Both bounds are left out of required, so a delay can be limited from one side.
    return object_schema(std::move(properties), json::array({"type", "id", "from", "to"}));
}

json order_check_schema() {
    json properties = {
        {"type", kind_const("order")},
        {"id", check_id_schema()},
        {"sequence", {{"type", "array"}, {"minItems", 2}, {"maxItems", 32}, {"items", edge_ref_schema()}}},
        {"source", check_source_schema()},
    };
    return object_schema(std::move(properties), json::array({"type", "id", "sequence"}));
}

json quiet_before_check_schema() {
    json properties = {
        {"type", kind_const("quiet_before")},
        {"id", check_id_schema()},
        {"signals", {{"type", "array"}, {"minItems", 1}, {"maxItems", 64}, {"items", signal_ref_schema()}}},
        {"reference", edge_ref_schema()},
        {"source", check_source_schema()},
    };
    return object_schema(std::move(properties), json::array({"type", "id", "signals", "reference"}));
}

// pulse_width and period: every interval of one signal (told apart by `choice`) against bounds,
// within an optional window.
json signal_interval_check_schema(std::string_view kind, std::string_view choice_name, json choice, json required) {
    // choice_name becomes the property key: pulse_width passes level, period passes edge. It has
    // to match the name in required when the choice is mandatory.
    json properties = {
        {"type", kind_const(kind)},
        {"id", check_id_schema()},
        {"signal", signal_ref_schema()},
        {std::string(choice_name), std::move(choice)},
        {"min_us", non_negative_integer()},
        {"max_us", non_negative_integer()},
        {"t_start_us", non_negative_integer()},
        {"t_end_us", non_negative_integer()},
        {"source", check_source_schema()},
    };
    return object_schema(std::move(properties), std::move(required));
}

json pulse_width_check_schema() {
    return signal_interval_check_schema("pulse_width", "level", {{"type", "string"}, {"enum", json::array({"high", "low"})}},
                                        json::array({"type", "id", "signal", "level"}));
}

// The edge is not required here, unlike level in pulse_width, because it has the default rising.
json period_check_schema() {
    json edge = {{"type", "string"}, {"enum", json::array({"rising", "falling"})}, {"default", "rising"}};
    return signal_interval_check_schema("period", "edge", std::move(edge), json::array({"type", "id", "signal"}));
}

}  // namespace

// json::object() matters: a default json is null, and properties would then be null instead of {}.
json empty_input_schema() { return object_schema(json::object(), json::array()); }

json de1_control_input_schema() {
    constexpr std::array<std::string_view, 6> ACTIONS = {"initialize",  "reinitialize",  "recover",
                                                         "read_status", "write_control", "clear_errors"};
    json alternatives = json::array();
    for (const std::string_view action : ACTIONS) {
        json properties = {{"action", {{"const", std::string(action)}}}};
        json required = json::array({"action"});
        // write_control alone gets control; in the other five alternatives additionalProperties
        // false rejects it.
        if (action == "write_control") {
            properties["control"] = {{"type", "integer"}, {"minimum", 0}, {"maximum", 255}};
            required.push_back("control");
        }
        alternatives.push_back({{"properties", std::move(properties)}, {"required", std::move(required)}, {"additionalProperties", false}});
    }
    // The outer object carries no additionalProperties: the keyword looks only at the properties
    // beside it, so here, with none, false would reject action itself.
    return {{"type", "object"}, {"oneOf", std::move(alternatives)}};
}

json check_timing_input_schema() {
    json checks = {
        {"type", "array"},
        {"minItems", 1},
        {"maxItems", 64},
        {"items", {{"oneOf", json::array({delay_check_schema(), order_check_schema(), quiet_before_check_schema(),
                                          pulse_width_check_schema(), period_check_schema()})}}},
    };
    return object_schema({{"checks", std::move(checks)}}, json::array({"checks"}));
}

}  // namespace qv::agent::mcp
