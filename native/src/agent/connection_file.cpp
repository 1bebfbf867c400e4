/*
 * Loads the agents' access code from a small JSON file, or creates both on first use.
 * load_or_create_mcp_connection branches on the read result: a missing file leads through
 * generate_mcp_token and write_mcp_connection, while text goes through token_of_record and
 * is_valid_mcp_token before it is accepted. Either way the code ends up in an AgentMcpPairing,
 * which can be moved but not copied and wipes its string whenever the code is replaced, moved away
 * or destroyed.
 */
#include "agent/connection_file.h"

#include "base/error_table.h"
#include "base/json/strict_json.h"
#include "platform/private_file.h"
#include "platform/small_record_file.h"
#include "platform/user_dirs.h"
#include "platform/zero_fill.h"

#include <array>

namespace qv::agent {

using K = McpConnectionErrorKind;
// Only the read and write failures have a {detail} to fill, so the callers below pass an error
// text with those two kinds and none with the others.
constexpr base::ErrorEntry<K> ERRORS[] = {
    {K::ReadFailed, "mcp_connection_read_failed", "MCP connection state could not be read: {detail}"},
    {K::WriteFailed, "mcp_connection_write_failed", "MCP connection state could not be written: {detail}"},
    {K::Invalid, "mcp_connection_invalid", "MCP connection state is invalid"},
    {K::CodeGenerationFailed, "mcp_code_generation_failed", "secure MCP verification-code generation failed"},
};
std::span<const base::ErrorEntry<K>> error_entries(K) { return base::ordered_entries(ERRORS); }

namespace {

// A character's position is its 6-bit value: 'A' is 0, 'a' is 26, '0' is 52, and '-' and '_' are
// 62 and 63. Reordering it would change the encoding.
constexpr char URL_SAFE_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each three bytes become four characters, and one or two bytes left over become two or three. For
// 32 bytes, ten full groups give 40 characters and the last two bytes give 3, so 43 in all, which
// is also what the reserve works out: (128 + 2) / 3.
std::string base64url_unpadded(std::span<const unsigned char> bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Packs 24 bits with the first byte on top. Bytes FF 00 01 split into 63, 48, 0 and 1,
        // which come out as "_wAB".
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += URL_SAFE_ALPHABET[(n >> shift) & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // Eight bits fill one character and two bits of the next; the low four bits of that one are
    // zero. The two-byte case below likewise ends with two zero bits.
    if (rest == 1) {
        const std::uint32_t n = bytes[i] << 16;
        out += URL_SAFE_ALPHABET[(n >> 18) & 63];
        out += URL_SAFE_ALPHABET[(n >> 12) & 63];
    } else if (rest == 2) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += URL_SAFE_ALPHABET[(n >> 18) & 63];
        out += URL_SAFE_ALPHABET[(n >> 12) & 63];
        out += URL_SAFE_ALPHABET[(n >> 6) & 63];
    }
    return out;
}

// The token of an accepted record, or nothing for anything else.
std::optional<std::string> token_of_record(std::string_view text) {
    auto parsed = base::json::parse_strict(text);
    if (!parsed) return std::nullopt;
    const auto& record = parsed.value();
    // Exactly two members, with both names looked up below, means a record with an extra field is
    // refused as well.
    if (!record.is_object() || record.size() != 2) return std::nullopt;
    const auto schema = record.find("schema");
    const auto token = record.find("token");
    if (schema == record.end() || token == record.end() || !schema->is_string() || !token->is_string()) return std::nullopt;
    if (schema->get_ref<const std::string&>() != CONNECTION_SCHEMA) return std::nullopt;
    return token->get<std::string>();
}

}  // namespace

AgentMcpPairing::AgentMcpPairing(std::filesystem::path folder, std::string token)
    : folder_(std::move(folder)), token_(std::move(token)) {}

AgentMcpPairing::AgentMcpPairing(AgentMcpPairing&& other) noexcept
    : folder_(std::move(other.folder_)), token_(std::move(other.token_)) {
    // A moved-from string is left with an unspecified value, so the source is wiped explicitly
    // instead of being assumed empty.
    platform::zero_fill(other.token_);
}

AgentMcpPairing& AgentMcpPairing::operator=(AgentMcpPairing&& other) noexcept {
    // Without this test, assigning an object to itself would wipe its own code first.
    if (this != &other) {
        // Wiped before the assignment, which may release or reuse the old buffer while the code is
        // still in it.
        platform::zero_fill(token_);
        folder_ = std::move(other.folder_);
        token_ = std::move(other.token_);
        platform::zero_fill(other.token_);
    }
    return *this;
}

AgentMcpPairing::~AgentMcpPairing() { platform::zero_fill(token_); }

void AgentMcpPairing::replace_token(std::string token) {
    platform::zero_fill(token_);
    token_ = std::move(token);
}

Result<std::string, McpConnectionError> generate_mcp_token() {
    std::array<unsigned char, 32> bytes{};
    // There is no fallback to a weaker source: without secure random bytes no code is made.
    if (!platform::fill_secure_random(bytes)) return err(McpConnectionError(McpConnectionErrorKind::CodeGenerationFailed));
    std::string token = base64url_unpadded(bytes);
    // The code can be recomputed from these bytes, so they are wiped as well.
    platform::zero_bytes(bytes.data(), bytes.size());
    return token;
}

bool is_valid_mcp_token(std::string_view candidate) {
    // This length must stay in step with the 32 bytes drawn in generate_mcp_token, or freshly
    // written files would be refused at the next load.
    if (candidate.size() != 43) return false;
    for (const char c : candidate) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

std::string connection_file_text(std::string_view token) {
    // Must match what token_of_record accepts: these two members, both strings, and nothing else.
    // The text ends without a newline.
    std::string text = "{\n  \"schema\": \"";
    text += CONNECTION_SCHEMA;
    text += "\",\n  \"token\": \"";
    text += token;  // the code's alphabet never needs escaping
    text += "\"\n}";
    return text;
}

Status<McpConnectionError> write_mcp_connection(const AgentMcpPairing& pairing) {
    // The folder is created and narrowed before the file is written, so a failure in either step
    // leaves the code unwritten.
    if (auto made = platform::create_private_dirs(pairing.folder()); !made)
        return err(McpConnectionError(McpConnectionErrorKind::WriteFailed, made.error().text()));
    // The package folder holds the code: owner-only, whatever it was made with.
    if (auto private_folder = platform::make_folder_private(pairing.folder()); !private_folder)
        return err(McpConnectionError(McpConnectionErrorKind::WriteFailed, private_folder.error().text()));
    std::string text = connection_file_text(pairing.token());
    auto written = platform::write_private_file(pairing.folder() / CONNECTION_FILE_NAME, text);
    // Wiped before the result is looked at, so the failure path releases no copy of the code
    // either.
    platform::zero_fill(text);
    if (!written) return err(McpConnectionError(McpConnectionErrorKind::WriteFailed, written.error().text()));
    return ok_unit();
}

Result<AgentMcpPairing, McpConnectionError> load_or_create_mcp_connection(std::filesystem::path folder) {
    auto read = platform::read_small_record_file(folder / CONNECTION_FILE_NAME, MAX_CONNECTION_FILE_BYTES);
    // Only a missing file leads to a new code. Creating one after a failed read could overwrite a
    // code that agents already use.
    if (std::holds_alternative<platform::RecordMissing>(read)) {
        auto token = generate_mcp_token();
        if (!token) return err(std::move(token.error()));
        AgentMcpPairing pairing(std::move(folder), std::move(token.value()));
        // The pairing is handed out only once its code is on disk; otherwise agents reading the
        // file could not match it.
        if (auto written = write_mcp_connection(pairing); !written) return err(std::move(written.error()));
        return pairing;
    }
    if (auto* failed = std::get_if<platform::RecordStatFailed>(&read))
        return err(McpConnectionError(McpConnectionErrorKind::ReadFailed, failed->os_error));
    if (auto* failed = std::get_if<platform::RecordReadFailed>(&read))
        return err(McpConnectionError(McpConnectionErrorKind::ReadFailed, failed->os_error));
    auto* text = std::get_if<platform::RecordText>(&read);
    // A read result that is neither missing, failed nor text is reported as Invalid.
    if (text == nullptr) return err(McpConnectionError(McpConnectionErrorKind::Invalid));
    auto token = token_of_record(text->text);
    platform::zero_fill(text->text);
    if (!token || !is_valid_mcp_token(*token)) {
        if (token) platform::zero_fill(*token);
        return err(McpConnectionError(McpConnectionErrorKind::Invalid));
    }
    // A code file another user could read is narrowed to its owner (a failure changes nothing).
    (void)platform::make_file_private(folder / CONNECTION_FILE_NAME);
    // The folder is moved only here, because the path is still needed for the permission change
    // above.
    return AgentMcpPairing(std::move(folder), std::move(*token));
}

}  // namespace qv::agent
