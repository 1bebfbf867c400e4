#pragma once
// What the Agent MCP card shows and copies: the endpoint, the access code (masked unless the
// user shows it) and the connection instructions for three kinds of MCP client. Every text is
// rebuilt each frame from the port and the code; the clipboard forms always hold the real code.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::app::view {

enum class McpClientKind : std::uint8_t { ClaudeCode = 0, Antigravity = 1, OtherMcpClient = 2 };

struct McpClientChoice {
    McpClientKind kind;
    std::string_view label;        // the selector's label
    std::string_view copy_button;  // the snippet's copy button
    std::string_view copied;       // the card's status after that copy
};

inline constexpr std::array<McpClientChoice, 3> MCP_CLIENT_CHOICES = {{
    {McpClientKind::ClaudeCode, "Claude Code", "Copy command", "Claude Code command copied; run it in a terminal on this computer."},
    {McpClientKind::Antigravity, "Antigravity", "Copy Antigravity Config",
     "Antigravity MCP settings copied; paste them into mcp_config.json."},
    {McpClientKind::OtherMcpClient, "Other MCP client", "Copy URL and header", "MCP URL and header copied."},
}};

const McpClientChoice& mcp_client_choice(McpClientKind kind);

inline constexpr std::uint16_t AGENT_DEFAULT_PORT = 18080;

// "http://127.0.0.1:{port}/mcp".
std::string mcp_endpoint_url(std::uint16_t port);

// The code itself when shown; otherwise twelve bullets and the code's last four characters.
std::string displayed_access_code(std::string_view code, bool visible);

// The selected client's instructions: as the card shows them and as the copy button copies them.
struct McpSnippet {
    std::string screen;
    std::string clipboard;
};
McpSnippet mcp_client_snippet(McpClientKind kind, std::uint16_t port, std::string_view code, bool code_visible);

// The connection test of the other-client kind, a curl command that lists the tools; copied
// only, never shown.
std::string curl_connection_test(std::uint16_t port, std::string_view code);

}  // namespace qv::app::view
