#pragma once
// One connection, one request: read the head and body under a deadline, run the admission
// checks in their fixed order, hand the admitted request to the consumer, write exactly one
// response and close. A refused request's unread bytes are drained briefly before closing, so
// the client reads the refusal instead of a reset.

#include "agent/http/agent_reply.h"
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

// Always closes the connection before returning.
void handle_agent_http_connection(platform::LoopbackStream stream, std::string_view access_code,
                                  const RequestConsumer& consume, const ConnectionTiming& timing);

}  // namespace qv::agent::http
