#pragma once
// The agent command table: one row per command type, and everything that is per command reads it.
//
// Each command type in agent_command.h declares `static const CommandRow row;`, and one file in
// this folder defines the rows of a few related commands beside their route parsers and phrase
// makers (adapter_rows.cpp, terminal_rows.cpp, ...). A row holds the command's name, its route
// (method, path, an older short path, the parser that checks the request and makes the command),
// its MCP tool (name, group, query, description, input schema) and its activity phrase. The
// table lists the rows in the variant's order, so `command.index()` finds a command's row; the
// route table, the MCP tool catalogue, command_name and activity_phrase all loop over or index it.
//
// agent/ cannot name the application, so the handlers are bound one level up: each command type
// has a `run(MainApp&, const Command&, const CommandCall&)` overload in app/agent/commands/, and
// the dispatcher there builds its handler table over the same variant; a command type without a
// handler does not compile. Adding a command: its struct and variant entry, its row, its handler.

#include "agent/agent_command.h"
#include "agent/mcp/tool_entry.h"
#include "agent/route_request.h"
#include "agent/route_table.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::agent::command {

using PhraseMaker = std::optional<std::string> (*)(const AgentCommand& command);

struct CommandRow {
    std::string_view name = {};        // "ScanChain"
    std::string_view method = {};      // "GET" or "POST"
    std::string_view path = {};        // "/v1/agent/chain/scan"
    std::string_view short_path = {};  // the same route's older path ("/scan"), or empty
    RouteOutcome (*parse)(const AgentRouteRequest& request) = nullptr;
    mcp::McpTool tool;
    // A status query shows nothing on the activity line; any other command has a fixed phrase
    // or a maker for phrases that name its values.
    bool quiet = false;
    std::string_view phrase = {};
    PhraseMaker make_phrase = nullptr;
};

// Every row, in the variant's order.
std::span<const CommandRow* const> table();
const CommandRow& row_of(const AgentCommand& command);

// The parser of a route without inputs: the command has no values to check.
template <typename Command>
RouteOutcome without_inputs(const AgentRouteRequest&) {
    return AgentCommand(Command{});
}

}  // namespace qv::agent::command
