#pragma once
// One connection, one request: read the head and body under a deadline, run the admission
// checks in their fixed order, hand the admitted request to the consumer, write exactly one
// response and close. Bytes left unread (those of a refused request, or sent past an answered
// request's body) are drained briefly before closing, so the client reads the whole reply
// instead of a reset.
//
// The connection's slot is given back before the first byte of the reply is written. A client
// may open its next connection the moment it has read a reply (or its end); were the slot still
// held then, a client that never has more than the limit open at once would find its new
// connection closed unanswered. What remains after the release is bounded: the writing under
// the send time-out, and the brief drain.

#include "agent/http/agent_reply.h"
#include "agent/http/connection_slot.h"
#include "agent/route_request.h"
#include "platform/loopback_socket.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

namespace qv::agent::http {

struct ConnectionTiming {
    std::chrono::milliseconds request_deadline{5'000};  // head and body
    std::chrono::milliseconds send_timeout{2'000};
    std::chrono::milliseconds drain_budget{250};
    std::size_t drain_limit = 256 * 1024;
};

inline constexpr std::size_t RECEIVE_PIECE = 4096;

// Answers an admitted request (discovery document, MCP endpoint or route table).
using RequestConsumer = std::function<AgentReply(const AgentRouteRequest& request)>;

// Always closes the connection and releases the slot before returning.
void handle_agent_http_connection(platform::LoopbackStream stream, std::string_view access_code,
                                  const RequestConsumer& consume, const ConnectionTiming& timing, ConnectionSlot slot);

}  // namespace qv::agent::http
