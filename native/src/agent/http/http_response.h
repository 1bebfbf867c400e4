#pragma once
// An AgentReply as the bytes of an HTTP/1.1 response: the fixed head lines, then the compact
// JSON body (empty for a 202 whose body is null, the acknowledgement of a notification).

#include "agent/http/agent_reply.h"
#include "platform/loopback_socket.h"

#include <string>
#include <string_view>

namespace qv::agent::http {

std::string_view reason_phrase(std::uint16_t status);

// Head and body as one text.
std::string http_response_bytes(const AgentReply& reply);

// Sends the response, then shuts down the sending side. The caller closes the connection.
Status<platform::IoError> write_http_response(platform::LoopbackStream& stream, const AgentReply& reply);

}  // namespace qv::agent::http
