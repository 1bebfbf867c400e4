// A tool call as the route request it stands for: the row's method and path, the query built
// from the arguments for the GET tools, and the whole arguments object as the body.
#include "agent/mcp/tool_table.h"

#include "agent/route_table.h"

namespace qv::agent::mcp {
namespace {

// Only a number written without sign, fraction or exponent counts; anything else is absent.
std::uint64_t unsigned_argument(const nlohmann::ordered_json& arguments, const char* key, std::uint64_t fallback) {
    if (!arguments.is_object()) return fallback;
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_number_unsigned()) return fallback;
    return it->get<std::uint64_t>();
}

}  // namespace

std::string tool_query(ToolQuery query, const nlohmann::ordered_json& arguments) {
    switch (query) {
        case ToolQuery::None: return {};
        case ToolQuery::Limit: return "limit=" + std::to_string(unsigned_argument(arguments, "limit", 200));
        case ToolQuery::AfterIdLimit:
            return "after_id=" + std::to_string(unsigned_argument(arguments, "after_id", 0)) +
                   "&limit=" + std::to_string(unsigned_argument(arguments, "limit", 50));
        case ToolQuery::OffsetLimitVisible: {
            bool visible = true;
            if (arguments.is_object())
                if (const auto it = arguments.find("visible_only"); it != arguments.end() && it->is_boolean()) visible = it->get<bool>();
            return "offset=" + std::to_string(unsigned_argument(arguments, "offset", 0)) +
                   "&limit=" + std::to_string(unsigned_argument(arguments, "limit", 200)) +
                   "&visible_only=" + (visible ? "true" : "false");
        }
    }
    return {};
}

ToolCallOutcome tool_call_to_route(std::string_view name, const nlohmann::ordered_json& arguments) {
    const ToolEntry* tool = find_tool(name);
    if (tool == nullptr || tool->method.empty())
        return http::bad_request_reply("mcp_tool_unknown", "Unknown Quellmar MCP tool: " + std::string(name));
    const AgentRouteRequest request{std::string(tool->method), std::string(tool->path), tool_query(tool->query, arguments), arguments};
    RouteOutcome outcome = parse_agent_route(request);
    if (auto* command = std::get_if<AgentCommand>(&outcome)) return std::move(*command);
    if (auto* reply = std::get_if<http::AgentReply>(&outcome)) return std::move(*reply);
    return http::internal_error_reply("mcp_tool_route_missing", "MCP tool route is missing");
}

}  // namespace qv::agent::mcp
