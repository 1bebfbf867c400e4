/*
 * Builds the endpoint address, the masked access code and the connection texts purely from the
 * port and the code. mcp_client_snippet picks a builder by client kind and returns two forms of
 * one text. The screen form carries what displayed_access_code lets through, the clipboard form
 * the code as given.
 */
#include "app/view/agent_mcp_card.h"

#include "base/text_replace.h"

#include <nlohmann/json.hpp>

namespace qv::app::view {
namespace {

constexpr std::string_view BULLET = "\xE2\x80\xA2";  // U+2022

std::string claude_command(std::uint16_t port, std::string_view code) {
    return "claude mcp add --transport http quellmar-vorn " + mcp_endpoint_url(port) + " --header \"Authorization: Bearer " +
           std::string(code) + "\"";
}

std::string antigravity_config(std::uint16_t port, std::string_view code) {
    // nlohmann::json takes a braced list of string-keyed pairs as an object, so each extra brace
    // level here is one nested object.
    const nlohmann::json config = {
        {"mcpServers",
         {{"quellmar-vorn", {{"headers", {{"Authorization", "Bearer " + std::string(code)}}}, {"serverUrl", mcp_endpoint_url(port)}}}}}};
    return config.dump(2);
}

std::string url_and_header(std::uint16_t port, std::string_view code) {
    return "URL     " + mcp_endpoint_url(port) + "\nHeader  Authorization: Bearer " + std::string(code);
}

}  // namespace

const McpClientChoice& mcp_client_choice(McpClientKind kind) {
    for (const auto& choice : MCP_CLIENT_CHOICES)
        if (choice.kind == kind) return choice;
    // A kind outside the list gets the first choice, so the returned reference is always valid.
    return MCP_CLIENT_CHOICES.front();
}

std::string mcp_endpoint_url(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/mcp"; }

std::string displayed_access_code(std::string_view code, bool visible) {
    if (visible) return std::string(code);
    std::string shown;
    // The bullet count is fixed, so the mask does not tell the code's length; a code under four
    // bytes adds nothing after the bullets.
    for (int i = 0; i < 12; ++i) shown += BULLET;
    // The code is base64 text, so its last four bytes are its last four characters.
    if (code.size() >= 4) shown += code.substr(code.size() - 4);
    return shown;
}

McpSnippet mcp_client_snippet(McpClientKind kind, std::uint16_t port, std::string_view code, bool code_visible) {
    const std::string shown = displayed_access_code(code, code_visible);
    switch (kind) {
        case McpClientKind::ClaudeCode: return {claude_command(port, shown), claude_command(port, code)};
        case McpClientKind::Antigravity: {
            std::string real = antigravity_config(port, code);
            std::string masked = real;
            // Masking the finished JSON keeps both forms the same apart from the code.
            base::replace_all(masked, code, shown);
            return {std::move(masked), real};
        }
        case McpClientKind::OtherMcpClient: return {url_and_header(port, shown), url_and_header(port, code)};
    }
    return {};
}

// Single quotes let the JSON body's double quotes pass through a POSIX shell unchanged.
std::string curl_connection_test(std::uint16_t port, std::string_view code) {
    return "curl -sS -X POST '" + mcp_endpoint_url(port) + "' -H 'Authorization: Bearer " + std::string(code) +
           "' -H 'Accept: application/json, text/event-stream' -H 'Content-Type: application/json' -d "
           "'{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/list\",\"params\":{}}'";
}

}  // namespace qv::app::view
