// Any bytes as an MCP POST body: read by the strict body reader, then answered by the endpoint
// with a stand-in hand-off. Every answer is 200, 202 or 405 and encodes as JSON.

#include "agent/http/reply_json.h"
#include "agent/http/request_head.h"
#include "agent/mcp/mcp_endpoint.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv::agent;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto body = http::parse_request_body(bytes);
    if (!body) return 0;
    std::atomic<std::uint64_t> last{0};
    mcp::McpServices services;
    services.tool_flags = static_cast<std::uint8_t>(size);
    services.last_mcp_request_ms = &last;
    services.wall_clock_ms = [] { return std::uint64_t{1}; };
    // The status document says nothing runs, so a wait ends after one poll.
    services.dispatch = [](AgentCommand) {
        return http::AgentReply{200, {{"ok", true}, {"operations", {{"capture_running", false}, {"chain_scan_running", false},
                                                                     {"terminal_macro_running", false}, {"cpu_operation_running", false},
                                                                     {"cpu_debug_read_running", false}}}}};
    };
    services.wait_timing.poll_interval = std::chrono::milliseconds(0);
    const auto reply = mcp::handle_mcp_request({"POST", "/mcp", "", std::move(body.value())}, services);
    if (reply.status != 200 && reply.status != 202) std::abort();
    if (!http::compact_json_text(reply.body)) std::abort();
    return 0;
}
