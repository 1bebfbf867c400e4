// The command table: every row is complete and matches its command type, no two rows share a
// name, route or tool, and the route table and the MCP tool table are the rows' own.
#include "agent/activity_phrase.h"
#include "agent/command/command_table.h"
#include "agent/mcp/tool_table.h"
#include "agent/route_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace qv::agent {
namespace {

using command::CommandRow;

// Calls check(index, command) with a default value of every command type, in variant order.
template <typename Check>
void for_each_command_type(Check check) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (check(I, AgentCommand(std::variant_alternative_t<I, AgentCommand>{})), ...);
    }(std::make_index_sequence<std::variant_size_v<AgentCommand>>{});
}

std::string route_key(std::string_view method, std::string_view path) { return std::string(method) + " " + std::string(path); }

TEST(CommandTable, EveryRowIsCompleteAndUnique) {
    std::set<std::string> names, routes, tools;
    ASSERT_EQ(command::table().size(), std::variant_size_v<AgentCommand>);
    for (const command::CommandRow* row : command::table()) {
        SCOPED_TRACE(std::string(row->name));
        EXPECT_FALSE(row->name.empty());
        EXPECT_TRUE(names.insert(std::string(row->name)).second) << "name used twice";

        const command::CommandRoute& route = row->route;
        EXPECT_TRUE(route.method == "GET" || route.method == "POST");
        EXPECT_TRUE(route.path.starts_with("/v1/agent/"));
        EXPECT_NE(route.parse, nullptr);
        EXPECT_TRUE(routes.insert(route_key(route.method, route.path)).second) << "route used twice";
        if (!route.short_path.empty()) {
            EXPECT_TRUE(route.short_path.starts_with("/") && !route.short_path.starts_with("/v1/"));
            EXPECT_TRUE(routes.insert(route_key(route.method, route.short_path)).second) << "short route used twice";
        }

        const mcp::McpTool& tool = row->tool;
        EXPECT_TRUE(tool.name.starts_with("quellmar_") && tool.name != mcp::WAIT_TOOL);
        EXPECT_TRUE(tools.insert(std::string(tool.name)).second) << "tool used twice";
        EXPECT_FALSE(tool.description.empty());
        EXPECT_TRUE(tool.input_schema.build != nullptr || !tool.input_schema.text.empty());
        // Only a GET route reads a query, so only its tool builds one.
        if (route.method == "POST") {
            EXPECT_EQ(tool.query, mcp::ToolQuery::None);
        }

        // A status query has no phrase; every other command has exactly one source of it.
        if (row->quiet()) {
            EXPECT_TRUE(row->phrase.empty() && row->make_phrase == nullptr);
        } else {
            EXPECT_NE(row->phrase.empty(), row->make_phrase == nullptr);
        }
    }
}

// Each command type finds its own row, is named and phrased by it, and its route parser makes
// that type or refuses the request with a 400, even for an empty request.
TEST(CommandTable, EachCommandTypeHasItsOwnRow) {
    for_each_command_type([](std::size_t index, const AgentCommand& command) {
        const command::CommandRow& row = command::row_of(command);
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(&row, command::table()[index]);
        EXPECT_EQ(command_name(command), row.name);
        const auto phrase = activity_phrase(command);
        EXPECT_EQ(phrase.has_value(), !row.quiet());
        if (phrase) {
            EXPECT_FALSE(phrase->empty());
        }

        for (const std::string_view path : {row.route.path, row.route.short_path}) {
            if (path.empty()) continue;
            const RouteOutcome outcome = parse_agent_route({std::string(row.route.method), std::string(path), "", nullptr});
            if (const auto* made = std::get_if<AgentCommand>(&outcome)) {
                EXPECT_EQ(made->index(), index) << path;
            } else if (const auto* reply = std::get_if<http::AgentReply>(&outcome)) {
                EXPECT_EQ(reply->status, 400) << path;
            } else {
                ADD_FAILURE() << path << " is not routed";
            }
        }
    });
}

TEST(CommandTable, RoutesAreTheRows) {
    std::vector<std::string> expected, actual;
    for (const command::CommandRow* row : command::table()) {
        const command::CommandRoute& route = row->route;
        expected.push_back(route_key(route.method, route.path));
        if (!route.short_path.empty()) expected.push_back(route_key(route.method, route.short_path));
    }
    for (const RouteEntry& route : agent_routes()) actual.push_back(route_key(route.method, route.path));
    EXPECT_EQ(actual, expected);
}

// The tool table is the rows' tools in table order with the wait tool after the timing check;
// each tool carries its row's route.
TEST(CommandTable, ToolsAreTheRows) {
    const auto tools = mcp::tool_table();
    ASSERT_EQ(tools.size(), command::table().size() + 1);
    std::size_t next = 0;
    for (const mcp::ToolEntry& tool : tools) {
        if (tool.name == mcp::WAIT_TOOL) {
            EXPECT_EQ(command::table()[next - 1]->name, "CheckTiming");
            EXPECT_TRUE(tool.method.empty() && tool.path.empty());
            continue;
        }
        const command::CommandRow& row = *command::table()[next++];
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(tool.name, row.tool.name);
        EXPECT_EQ(tool.group, row.tool.group);
        EXPECT_EQ(tool.query, row.tool.query);
        EXPECT_EQ(tool.description, row.tool.description);
        EXPECT_EQ(route_key(tool.method, tool.path), route_key(row.route.method, row.route.path));
        EXPECT_EQ(mcp::find_tool(row.tool.name), &tool);
    }
    EXPECT_EQ(next, command::table().size());
}

}  // namespace
}  // namespace qv::agent
