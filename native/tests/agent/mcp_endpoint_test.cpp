// The MCP endpoint, tool list and tool-call mapping, with the UI hand-off replaced by a recorder.
#include "agent/http/reply_json.h"
#include "agent/mcp/mcp_endpoint.h"
#include "agent/mcp/tool_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::agent::mcp {
namespace {

// Calls handle_mcp_request directly, without a socket. Each post() builds new services, while the
// stamp, the recorder and the canned reply live in the fixture and so carry over between the calls
// of one test.
class McpEndpoint : public ::testing::Test {
protected:
    // The services hold a raw pointer to this stamp, so it must outlive them.
    std::atomic<std::uint64_t> last_ms{0};
    // Names of the commands that reached the hand-off, in order. An empty list shows that a
    // request was answered or refused before it.
    std::vector<std::string> dispatched;
    // What the recorder answers to every command; a test that needs another reply sets it before
    // posting.
    http::AgentReply next_reply{200, {{"ok", true}}};
    McpServices services() {
        McpServices s;
        s.tool_flags = 0x01;
        s.last_mcp_request_ms = &last_ms;
        // A fixed clock lets a test check the stamp exactly.
        s.wall_clock_ms = [] { return std::uint64_t{1234}; };
        s.dispatch = [this](AgentCommand command) {
            dispatched.emplace_back(command_name(command));
            return next_reply;
        };
        s.wait_timing.poll_interval = std::chrono::milliseconds(5);
        return s;
    }
    // An empty string stands for a POST without a body and becomes null, because parsing it would
    // throw. Any other body must be valid JSON for the same reason. `flags` replaces the default
    // availability byte for this call alone.
    http::AgentReply post(const std::string& body, std::uint8_t flags = 0x01) {
        auto s = services();
        s.tool_flags = flags;
        return handle_mcp_request({"POST", "/mcp", "", body.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(body)}, s);
    }
    // Compact text makes the comparisons cover key order as well as values.
    static std::string text(const http::AgentReply& reply) { return *http::compact_json_text(reply.body); }
};

TEST_F(McpEndpoint, EnvelopeErrorsInTheirOrder) {
    struct Case { const char* body; const char* expected; };
    // Errors travel in the body, so the HTTP status stays 200. The id is echoed whenever the
    // envelope is an object that has one, even if the jsonrpc member is missing; a batch array
    // gets a null id. An id that is itself an object comes back with sorted keys. Method names are
    // case-sensitive, and a method that is not a string counts as not found.
    const Case cases[] = {
        {"", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":7,"method":"ping"})", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":7,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", R"({"id":7,"jsonrpc":"2.0","result":{}})"},
        {R"({"jsonrpc":"2.0","id":"abc","method":"PING"})", R"({"error":{"code":-32601,"message":"Method not found"},"id":"abc","jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":1.5,"method":5})", R"({"error":{"code":-32601,"message":"Method not found"},"id":1.5,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":{"z":1,"a":2},"method":"tools/call","params":{"name":5}})",
         R"({"error":{"code":-32602,"message":"tools/call requires a tool name"},"id":{"a":2,"z":1},"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","method":"tools/call"})", R"({"error":{"code":-32602,"message":"tools/call requires a tool name"},"id":null,"jsonrpc":"2.0"})"},
    };
    for (const Case& c : cases) {
        const auto reply = post(c.body);
        EXPECT_EQ(reply.status, 200) << c.body;
        EXPECT_EQ(text(reply), c.expected) << c.body;
    }
    // None of these touches the UI hand-off, not even the ping that succeeds.
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(McpEndpoint, MethodsOtherThanPostAndNotifications) {
    auto s = services();
    // GET gets an answer of its own, while DELETE below gets the general refusal.
    auto get = handle_mcp_request({"GET", "/mcp", "", nullptr}, s);
    EXPECT_EQ(get.status, 405);
    EXPECT_EQ(get.body["error"], "mcp_sse_not_supported");
    auto put = handle_mcp_request({"DELETE", "/mcp", "", nullptr}, s);
    EXPECT_EQ(text(put), R"({"error":"method_not_allowed","ok":false})");
    EXPECT_EQ(last_ms.load(), 1234u);  // stamped whatever the method
    // The prefix alone decides: "notifications/" with nothing after it is accepted, and so is a
    // notification that carries an id. The null body with 202 goes out as an empty response.
    for (const char* name : {"notifications/initialized", "notifications/"}) {
        const auto reply = post(std::string(R"({"jsonrpc":"2.0","id":3,"method":")") + name + "\"}");
        EXPECT_EQ(reply.status, 202);
        EXPECT_TRUE(reply.body.is_null());
    }
}

TEST_F(McpEndpoint, InitializeAgreesOnAVersion) {
    struct Case { const char* params; const char* version; };
    // A supported version is echoed back, and anything else gets 2025-11-25. The match is on the
    // exact string, so a trailing space or the number 20250618 falls back as well.
    const Case cases[] = {{R"({"protocolVersion":"2025-03-26"})", "2025-03-26"}, {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
                          {R"({"protocolVersion":"2024-11-05"})", "2025-11-25"}, {R"({"protocolVersion":"2025-06-18 "})", "2025-11-25"},
                          {R"({"protocolVersion":20250618})", "2025-11-25"},     {"null", "2025-11-25"}};
    for (const Case& c : cases) {
        // `params` is spliced in as raw JSON, so the "null" row sends a real null and not a
        // string.
        const auto reply = post(std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)") + c.params + "}");
        EXPECT_EQ(reply.body["result"]["protocolVersion"], c.version) << c.params;
    }
    const auto reply = post(R"({"jsonrpc":"2.0","id":1,"method":"initialize"})");
    EXPECT_EQ(reply.body["result"]["serverInfo"]["name"], "quellmar-vorn-agent-mcp");
    EXPECT_EQ(reply.body["result"]["capabilities"], (nlohmann::json{{"tools", {{"listChanged", false}}}}));
    // Pins the length of the instructions, so any edit that changes it has to update this number.
    EXPECT_EQ(mcp_instructions().size(), 2057u);
}

// 0x01 lists 33 tools and 0x3D lists 39 of the 42 in the catalogue. The other three stay hidden
// because 0x3D leaves bits 0x02, 0x40 and 0x80 clear.
TEST_F(McpEndpoint, ToolListFollowsTheFlags) {
    EXPECT_EQ(post(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", 0x01).body["result"]["tools"].size(), 33u);
    // `auto` copies the array; a reference would dangle, since the reply is a temporary.
    const auto all = post(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", 0x3D).body["result"]["tools"];
    EXPECT_EQ(all.size(), 39u);
    EXPECT_EQ(all[0]["name"], "quellmar_de1_control");
    for (const auto& tool : all) EXPECT_EQ(tool["inputSchema"]["type"], "object") << tool["name"];
    EXPECT_EQ(build_tool_catalogue().size(), 42u);
}

// A tool that fails still yields a JSON-RPC result, with isError set and the reason in
// structuredContent, not a JSON-RPC error.
TEST_F(McpEndpoint, ToolCallsBecomeRouteRequests) {
    next_reply = {202, {{"ok", true}, {"operation", "scan"}, {"message", "m"}}};
    auto reply = post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"quellmar_scan_chain"}})");
    EXPECT_EQ(reply.body["result"]["isError"], false);
    EXPECT_EQ(reply.body["result"]["structuredContent"]["operation"], "scan");
    // The text part repeats the structured content as JSON indented by two spaces.
    EXPECT_EQ(reply.body["result"]["content"][0]["text"], "{\n  \"message\": \"m\",\n  \"ok\": true,\n  \"operation\": \"scan\"\n}");
    EXPECT_EQ(dispatched, std::vector<std::string>{"ScanChain"});

    reply = post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"quellmar_cpu_read_id"}})", 0x3D);
    EXPECT_EQ(reply.body["result"]["isError"], true);
    EXPECT_EQ(reply.body["result"]["structuredContent"]["error"], "mcp_tool_unavailable");

    // The name is not trimmed, so the leading space makes it unknown and shows up as the second
    // space in the message.
    reply = post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":" quellmar_status"}})");
    EXPECT_EQ(reply.body["result"]["structuredContent"]["message"], "Unknown Quellmar MCP tool:  quellmar_status");

    reply = post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"quellmar_select_adapter","arguments":{"index":-1}}})");
    EXPECT_EQ(reply.body["result"]["structuredContent"]["error"], "adapter_index_invalid");
    EXPECT_EQ(dispatched.size(), 1u);  // refused calls never reach the UI thread
}

// Every catalogue tool under the bytes an agent can meet: a gated tool whose bit is clear is
// refused before anything reaches the UI thread; quellmar_wait is served whatever the byte.
TEST_F(McpEndpoint, ToolCallsFollowTheAvailabilityByte) {
    // The catalogue holds every tool whatever the flags, so the loop also covers tools that
    // tools/list would hide.
    const auto catalogue = build_tool_catalogue();
    for (const std::uint8_t flags : {std::uint8_t{0x00}, std::uint8_t{0x01}, std::uint8_t{0x3D}}) {
        for (const auto& descriptor : catalogue) {
            const std::string name = descriptor.at("name");
            const ToolEntry* tool = find_tool(name);
            ASSERT_NE(tool, nullptr);
            // The value of a group is its bit in the availability byte, and tools in group None
            // have no gate.
            const bool gated_off = tool->group != ToolGroup::None && (flags & static_cast<std::uint8_t>(tool->group)) == 0;
            // The recorder adds up across calls, so it is emptied before each tool.
            dispatched.clear();
            // No arguments are sent, so an available tool may still refuse the call for its own
            // reasons; only mcp_tool_unavailable counts here. The last raw string supplies the
            // closing quote and both braces.
            const auto reply = post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + name + R"("}})", flags);
            const auto& content = reply.body["result"]["structuredContent"];
            // contains() has to come first: on a const JSON object, operator[] with a missing key
            // is undefined behaviour.
            const bool unavailable = content.contains("error") && content["error"] == "mcp_tool_unavailable";
            EXPECT_EQ(unavailable, gated_off) << name << " flags " << int(flags);
            if (gated_off) {
                EXPECT_TRUE(dispatched.empty()) << name;
                EXPECT_EQ(reply.body["result"]["isError"], true);
                EXPECT_EQ(content["message"], name + " is not available in this Quellmar session (its feature package is not "
                                                     "installed, or this build does not include it).");
            }
        }
    }
    // The complaint about the request itself shows that the call got past the gate with every bit
    // clear.
    const auto wait = post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"quellmar_wait"}})", 0x00);
    EXPECT_EQ(wait.body["result"]["structuredContent"]["error"], "wait_request_invalid");
}

TEST(ToolQueries, BuiltFromArguments) {
    const auto args = [](const char* text) { return nlohmann::ordered_json::parse(text); };
    EXPECT_EQ(tool_query(ToolQuery::Limit, args("{}")), "limit=200");
    // A value of the wrong kind is ignored, not refused: negative, fractional and text limits all
    // give the default of 200, as do arguments that are not an object.
    for (const char* bad : {R"({"limit":-5})", R"({"limit":2.5})", R"({"limit":"10"})", "[1]"})
        EXPECT_EQ(tool_query(ToolQuery::Limit, args(bad)), "limit=200") << bad;
    // Zero is a valid limit and must not be mistaken for a missing one.
    EXPECT_EQ(tool_query(ToolQuery::Limit, args(R"({"limit":0})")), "limit=0");
    EXPECT_EQ(tool_query(ToolQuery::AfterIdLimit, args("{}")), "after_id=0&limit=50");
    // The text "false" is not a boolean, so visible_only keeps its default of true.
    EXPECT_EQ(tool_query(ToolQuery::OffsetLimitVisible, args(R"({"visible_only":"false"})")), "offset=0&limit=200&visible_only=true");
    const auto status = tool_call_to_route("quellmar_status", args(R"({"x":1})"));
    EXPECT_TRUE(std::holds_alternative<AgentCommand>(status));
    // Every routed tool names an existing route.
    for (const ToolEntry& tool : tool_table()) {
        // A tool without a method has no route to look up.
        if (tool.method.empty()) continue;
        const auto outcome = tool_call_to_route(tool.name, args("{}"));
        // With empty arguments a tool may be refused for what it lacks, and that reply is fine.
        // Only status 500 would mean that its table entry names no route.
        if (const auto* reply = std::get_if<http::AgentReply>(&outcome)) {
            EXPECT_NE(reply->status, 500) << tool.name;
        }
    }
}

}  // namespace
}  // namespace qv::agent::mcp
