/*
 * Answers one JSON-RPC message: it checks the HTTP method, then the envelope, and then branches on
 * the message's method name. Tool calls are turned into agent commands, dispatched, and their
 * replies wrapped as tool results. Protocol errors travel as JSON-RPC errors under HTTP 200, while
 * a tool's own failure is a normal result marked as an error. Nothing is remembered between
 * requests except the time of the last one.
 */
#include "agent/mcp/mcp_endpoint.h"

#include "agent/http/reply_json.h"
#include "agent/mcp/tool_table.h"

namespace qv::agent::mcp {
namespace {

using nlohmann::json;

constexpr std::int32_t INVALID_REQUEST = -32600;
constexpr std::int32_t METHOD_NOT_FOUND = -32601;
constexpr std::int32_t INVALID_PARAMS = -32602;

json initialize_result(const nlohmann::ordered_json& params) {
    std::optional<std::string_view> requested;
    if (params.is_object())
        if (const auto it = params.find("protocolVersion"); it != params.end() && it->is_string())
            requested = it->get_ref<const std::string&>();
    // A missing, non-string or unsupported version falls back to the default instead of failing,
    // so the client learns which version is offered and can decide whether to go on.
    const auto agreed = supported_mcp_protocol_version(requested).value_or(DEFAULT_PROTOCOL_VERSION);
    return {{"protocolVersion", std::string(agreed)},
            {"capabilities", {{"tools", {{"listChanged", false}}}}},
            {"serverInfo", {{"name", "quellmar-vorn-agent-mcp"}, {"title", "Quellmar Vorn"}, {"version", "1.0.1"}}},
            {"instructions", std::string(mcp_instructions())}};
}

http::AgentReply call_tool(const nlohmann::ordered_json& params, const json& id, const McpServices& services) {
    const auto name_member = params.is_object() ? params.find("name") : params.end();
    // The order matters: the iterator is dereferenced only after params is known to be an object
    // that has the member.
    if (!params.is_object() || name_member == params.end() || !name_member->is_string())
        return jsonrpc_error_response(id, INVALID_PARAMS, "tools/call requires a tool name");
    const std::string& name = name_member->get_ref<const std::string&>();
    const auto arguments_member = params.find("arguments");
    // Missing arguments become an empty object, while an explicit null is passed on as null for
    // the tool code to judge.
    const nlohmann::ordered_json arguments =
        arguments_member == params.end() ? nlohmann::ordered_json::object() : *arguments_member;

    http::AgentReply reply;
    // The wait tool is handled before the availability test, so the tool flags do not apply to it.
    // Its callback makes a new Status command on each call and holds services by reference, so it
    // must not be kept beyond this request.
    if (name == WAIT_TOOL) {
        reply = wait_for_operation([&services] { return services.dispatch(command::Status{}); }, arguments, services.wait_timing);
    } else if (!tool_available(name, services.tool_flags)) {
        reply = http::conflict_reply("mcp_tool_unavailable",
                                     name + " is not available in this Quellmar session (its feature package is not "
                                            "installed, or this build does not include it).");
    } else {
        // The outcome is either a command still to be run or a finished reply, for which nothing
        // is dispatched.
        ToolCallOutcome outcome = tool_call_to_route(name, arguments);
        if (auto* command = std::get_if<AgentCommand>(&outcome)) reply = services.dispatch(std::move(*command));
        else reply = std::move(std::get<http::AgentReply>(outcome));
    }
    // Every path above ends here, so an unavailable tool also arrives as a result with isError
    // set, where the calling model can read the reason.
    return jsonrpc_result_response(id, tool_call_result(reply));
}

}  // namespace

std::optional<std::string_view> supported_mcp_protocol_version(std::optional<std::string_view> requested) {
    if (!requested) return std::nullopt;
    // The view returned is the one from this list, not the caller's, so it stays valid after the
    // request is gone. Only exact matches count.
    for (const std::string_view version : {"2025-11-25", "2025-06-18", "2025-03-26"})
        if (*requested == version) return version;
    return std::nullopt;
}

http::AgentReply jsonrpc_result_response(json id, json result) {
    return {200, {{"id", std::move(id)}, {"jsonrpc", "2.0"}, {"result", std::move(result)}}};
}

http::AgentReply jsonrpc_error_response(json id, std::int32_t code, std::string_view message) {
    return {200,
            {{"error", {{"code", code}, {"message", std::string(message)}}}, {"id", std::move(id)}, {"jsonrpc", "2.0"}}};
}

json tool_call_result(const http::AgentReply& reply) {
    // If the text cannot be written, a fixed sentence takes its place; isError still follows the
    // reply's own status and not this failure.
    auto text = http::pretty_json_text(reply.body);
    return {{"content", json::array({{{"type", "text"}, {"text", text ? *text : std::string("Quellmar response encoding failed")}}})},
            {"structuredContent", reply.body},
            {"isError", !reply.success()}};
}

http::AgentReply handle_mcp_request(const AgentRouteRequest& request, const McpServices& services) {
    // The time is stored before any check, so a GET or malformed message counts as a sign of a
    // client too. It needs both the target and the clock; either may be absent.
    if (services.last_mcp_request_ms != nullptr && services.wall_clock_ms)
        services.last_mcp_request_ms->store(services.wall_clock_ms());
    if (request.method == "GET")
        return http::failure_reply(405, "mcp_sse_not_supported",
                                   "This stateless MCP endpoint returns JSON responses to POST requests.");
    if (request.method != "POST") return http::bare_failure_reply(405, "method_not_allowed");

    const nlohmann::ordered_json& message = request.body;
    if (!message.is_object()) return jsonrpc_error_response(nullptr, INVALID_REQUEST, "Invalid Request");
    const auto id_member = message.find("id");
    // The id is converted before the remaining checks so that their errors can carry it back. A
    // message without one gets null, and the value's type is not restricted.
    const json id = id_member == message.end() ? json(nullptr) : http::to_reply_value(*id_member);
    const auto version = message.find("jsonrpc");
    if (version == message.end() || !version->is_string() || *version != "2.0")
        return jsonrpc_error_response(id, INVALID_REQUEST, "Invalid Request");
    const auto method_member = message.find("method");
    if (method_member == message.end() || !method_member->is_string())
        return jsonrpc_error_response(id, METHOD_NOT_FOUND, "Method not found");
    const std::string& method = method_member->get_ref<const std::string&>();
    const auto params_member = message.find("params");
    // Missing params become null; the users of params test for an object before reading members.
    const nlohmann::ordered_json params = params_member == message.end() ? nlohmann::ordered_json() : *params_member;

    if (method == "initialize") return jsonrpc_result_response(id, initialize_result(params));
    if (method == "tools/list") return jsonrpc_result_response(id, tools_list_result(services.tool_flags));
    if (method == "tools/call") return call_tool(params, id, services);
    if (method == "ping") return jsonrpc_result_response(id, json::object());
    // Notifications are acknowledged without being acted on: the null body with status 202 makes
    // the response writer send no body. This comes after the named methods and ahead of the error
    // for unknown ones.
    if (method.size() >= 14 && method.starts_with("notifications/")) return {202, nullptr};
    return jsonrpc_error_response(id, METHOD_NOT_FOUND, "Method not found");
}

}  // namespace qv::agent::mcp
