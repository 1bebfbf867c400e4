#pragma once
// The agent command table: one row per command type, and everything that is per command reads it.
//
// Each command type in agent_command.h declares `static const CommandRow row;`, and one file in
// this folder defines the rows of a few related commands beside their route parsers, input
// schemas and phrase makers (adapter_rows.cpp, terminal_rows.cpp, ...). A row holds the
// command's name, its activity phrase, its route and its MCP tool. The table lists the rows in
// the variant's order, so `command.index()` finds a command's row; the route table, the MCP tool
// catalogue, command_name and activity_phrase all loop over or index it.
//
// agent/ cannot name the application, so the handlers are bound one level up: each command type
// has a `run(MainApp&, const Command&, const CommandCall&)` overload, declared in
// app/agent/commands/command_handlers.h and defined in its group's file there. The dispatcher
// builds its handler table over the same variant, so a command type without a handler does not
// compile. Adding a command: its struct and variant entry, its row, its handler.

#include "agent/agent_command.h"
#include "agent/mcp/tool_entry.h"
#include "agent/route_request.h"
#include "agent/route_table.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::agent::command {

using RouteParser = RouteOutcome (*)(const AgentRouteRequest& request);
using PhraseMaker = std::optional<std::string> (*)(const AgentCommand& command);

// A command's route: method, path, the parser that checks the request and makes the command,
// and the same route's older short path ("/scan") where it has one.
struct CommandRoute {
    std::string_view method;  // "GET" or "POST"
    std::string_view path;    // "/v1/agent/chain/scan"
    RouteParser parse = nullptr;
    std::string_view short_path = {};
};

// Every row has one shape: name, activity phrase, phrase maker; route; the MCP tool (name,
// group, query, input schema) and its description:
//   constinit const CommandRow ScanChain::row{"ScanChain", "reading the JTAG chain (IDCODE)", nullptr,
//       {"POST", "/v1/agent/chain/scan", without_inputs<ScanChain>, "/scan"},
//       {"quellmar_scan_chain", ToolGroup::None, ToolQuery::None, empty_input_schema,
//        "Start a physical JTAG chain and IDCODE scan."}};
// A command shows either a fixed phrase or one its maker writes from its values; a status query
// has neither and shows nothing.
struct CommandRow {
    std::string_view name;  // "ScanChain"
    std::string_view phrase;
    PhraseMaker make_phrase = nullptr;
    CommandRoute route;
    mcp::McpTool tool;

    bool quiet() const { return phrase.empty() && make_phrase == nullptr; }
};

using mcp::ToolGroup;
using mcp::ToolQuery;

// Every row, in the variant's order.
std::span<const CommandRow* const> table();
const CommandRow& row_of(const AgentCommand& command);

// The route parser of a command with inputs: it checks them in a fixed order and makes the
// command, or answers the 400 that names the first invalid one. Its rows file defines it.
template <typename Command>
RouteOutcome parse_route(const AgentRouteRequest& request);

// The route parser of a command without inputs: there are no values to check.
template <typename Command>
RouteOutcome without_inputs(const AgentRouteRequest&) {
    return AgentCommand(Command{});
}

}  // namespace qv::agent::command
