#pragma once
// The MCP tools: one entry per tool with its availability group, the agent route it stands for,
// the query it builds from its arguments, and its catalogue description and input schema. The
// entries come from the command table (agent/command/command_table.h) plus quellmar_wait, which
// the endpoint serves itself. A tool call becomes the same route request an agent could send
// over HTTP; the schemas are advertised only, never applied to a call: the route's parser
// decides what it accepts.

#include "agent/agent_command.h"
#include "agent/http/agent_reply.h"
#include "agent/mcp/tool_entry.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace qv::agent::mcp {

struct ToolEntry {
    std::string_view name;
    ToolGroup group;
    std::string_view method;  // empty: served by the endpoint itself (quellmar_wait)
    std::string_view path;
    ToolQuery query;
    std::string_view description;
    ToolInputSchema input_schema;
};

// In catalogue order.
std::span<const ToolEntry> tool_table();
const ToolEntry* find_tool(std::string_view name);

inline constexpr std::string_view WAIT_TOOL = "quellmar_wait";

bool tool_available(std::string_view name, std::uint8_t tool_flags);

nlohmann::json tool_descriptor(std::string_view name, std::string_view description, nlohmann::json input_schema);
// Every descriptor of the catalogue, in order.
nlohmann::json build_tool_catalogue();
// The tools/list result for these flags: {"tools": [the available descriptors, in order]}.
nlohmann::json tools_list_result(std::uint8_t tool_flags);

// The query text a tool row builds from its arguments.
std::string tool_query(ToolQuery query, const nlohmann::ordered_json& arguments);

// A command for the UI thread, or the finished reply (unknown tool, invalid arguments,
// missing route).
using ToolCallOutcome = std::variant<AgentCommand, http::AgentReply>;
ToolCallOutcome tool_call_to_route(std::string_view name, const nlohmann::ordered_json& arguments);

}  // namespace qv::agent::mcp
