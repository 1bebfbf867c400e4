/*
 * Builds the complete response in memory and then sends it in one call, closing the sending side
 * afterwards. The body is encoded first, because the head announces its length. An encoding
 * failure replaces the body but keeps the reply's status, so the client still receives well-formed
 * JSON.
 */
#include "agent/http/http_response.h"

#include "agent/http/reply_json.h"

namespace qv::agent::http {
namespace {

// Written when a body cannot be encoded; its keys keep exactly this order.
constexpr std::string_view ENCODING_FAILED_BODY = R"({"ok":false,"error":"response_encoding_failed"})";

}  // namespace

std::string_view reason_phrase(std::uint16_t status) {
    switch (status) {
        case 200: return "OK";
        case 202: return "Accepted";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "Error";
    }
}

std::string http_response_bytes(const AgentReply& reply) {
    std::string body;
    // Both conditions count: a 202 with a body is encoded as usual, and a null body under another
    // status still goes through the JSON writer. The skipped case announces Content-Length 0.
    if (!(reply.status == 202 && reply.body.is_null())) {
        auto text = compact_json_text(reply.body);
        body = text ? std::move(*text) : std::string(ENCODING_FAILED_BODY);
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " ";
    out += reason_phrase(reply.status);
    // The size is in bytes, as HTTP requires, and is taken from the final text; changing the body
    // after this point would make the announced length wrong.
    out += "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nCache-Control: no-store\r\n";
    if (reply.status == 401) out += "WWW-Authenticate: Bearer realm=\"Quellmar Agent MCP\"\r\n";
    if (reply.status == 503) out += "Retry-After: 1\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

Status<platform::IoError> write_http_response(platform::LoopbackStream& stream, const AgentReply& reply) {
    auto sent = stream.send_all(http_response_bytes(reply));
    // A failed send returns its own error and leaves the sending side as it is; the shutdown after
    // a full send tells the client that the reply has ended.
    if (!sent) return sent;
    return stream.shutdown_write();
}

}  // namespace qv::agent::http
