#pragma once
// The stateless MCP endpoint at /mcp: one JSON-RPC 2.0 message per POST, one JSON reply, no
// event stream, no session. Tool calls become agent commands through the tool table and the
// route table and run on the UI thread like any other agent request.

#include "agent/command_handoff.h"
#include "agent/http/agent_reply.h"
#include "agent/mcp/wait_tool.h"
#include "agent/route_request.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qv::agent::mcp {

// What one request to /mcp may use.
struct McpServices {
    std::uint8_t tool_flags = 0;  // as copied when the connection was accepted
    std::atomic<std::uint64_t>* last_mcp_request_ms = nullptr;
    std::function<std::uint64_t()> wall_clock_ms;
    // Hands one command to the UI thread and returns its reply (or the busy/time-out reply).
    std::function<http::AgentReply(AgentCommand)> dispatch;
    WaitTiming wait_timing;
};

inline constexpr std::string_view DEFAULT_PROTOCOL_VERSION = "2025-11-25";

std::optional<std::string_view> supported_mcp_protocol_version(std::optional<std::string_view> requested);

http::AgentReply jsonrpc_result_response(nlohmann::json id, nlohmann::json result);
http::AgentReply jsonrpc_error_response(nlohmann::json id, std::int32_t code, std::string_view message);

// The tools/call result for a reply: its pretty text, the body itself, and whether it failed.
nlohmann::json tool_call_result(const http::AgentReply& reply);

std::string_view mcp_instructions();

http::AgentReply handle_mcp_request(const AgentRouteRequest& request, const McpServices& services);

}  // namespace qv::agent::mcp
