#pragma once
// The Agent MCP pairing: the access code agents present as a bearer token, kept in
// connection.json in the Agent MCP package folder. A missing file gets a fresh code; an
// unreadable or invalid one is reported, never repaired. The file is written owner-only, never
// through a link, and every buffer that held the code is zero-filled before it is released.

#include "base/coded_error.h"
#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace qv::agent {

enum class McpConnectionErrorKind : std::uint8_t { ReadFailed, WriteFailed, Invalid, CodeGenerationFailed };

std::span<const base::ErrorEntry<McpConnectionErrorKind>> error_entries(McpConnectionErrorKind);

using McpConnectionError = base::CodedError<McpConnectionErrorKind>;

inline constexpr std::string_view CONNECTION_FILE_NAME = "connection.json";
inline constexpr std::string_view CONNECTION_SCHEMA = "quellmar.mcp-connection/v1";
inline constexpr std::size_t MAX_CONNECTION_FILE_BYTES = 4096;

// The pairing settings the application holds; the code is zero-filled when it goes.
class AgentMcpPairing {
public:
    AgentMcpPairing(std::filesystem::path folder, std::string token);
    AgentMcpPairing(AgentMcpPairing&& other) noexcept;
    AgentMcpPairing& operator=(AgentMcpPairing&& other) noexcept;
    AgentMcpPairing(const AgentMcpPairing&) = delete;
    AgentMcpPairing& operator=(const AgentMcpPairing&) = delete;
    ~AgentMcpPairing();

    const std::filesystem::path& folder() const { return folder_; }
    const std::string& token() const { return token_; }
    // Replaces the code (the old one is zero-filled).
    void replace_token(std::string token);

private:
    std::filesystem::path folder_;
    std::string token_;
};

// 43 characters of unpadded URL-safe base64 over 32 random bytes.
Result<std::string, McpConnectionError> generate_mcp_token();
bool is_valid_mcp_token(std::string_view candidate);

// The four-line form the file is always written in.
std::string connection_file_text(std::string_view token);

Result<AgentMcpPairing, McpConnectionError> load_or_create_mcp_connection(std::filesystem::path folder);
Status<McpConnectionError> write_mcp_connection(const AgentMcpPairing& pairing);

}  // namespace qv::agent
