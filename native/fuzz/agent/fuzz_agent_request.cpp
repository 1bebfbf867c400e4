// Any bytes as a request: the head is found, parsed and admitted or refused, the body read as
// JSON or refused, and an admitted request routed and written as a response, never a crash.
// Checks that hold for every input: a found head is within the bytes, an accepted body length
// is within the limit, and every response has the fixed head lines.

#include "agent/http/http_response.h"
#include "agent/http/request_head.h"
#include "agent/route_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
constexpr std::string_view kCode = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv::agent;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto end = http::find_head_end(bytes);
    if (!end) return 0;
    if (*end + 4 > bytes.size()) std::abort();
    const std::string_view head = bytes.substr(0, *end);
    auto request = http::parse_request_head(head);
    if (!request) {
        if (!http::http_response_bytes(http::refusal_reply(request.error())).starts_with("HTTP/1.1 ")) std::abort();
        return 0;
    }
    const auto length = http::admit_request(request.value(), head, kCode);
    if (!length) return 0;
    if (length.value() > http::MAX_BODY_BYTES) std::abort();
    const std::string_view rest = bytes.substr(*end + 4);
    auto body = http::parse_request_body(rest.substr(0, static_cast<std::size_t>(length.value())));
    if (!body) return 0;
    const AgentRouteRequest route_request{request.value().method, request.value().path, request.value().query, body.value()};
    const RouteOutcome outcome = parse_agent_route(route_request);
    if (const auto* reply = std::get_if<http::AgentReply>(&outcome)) {
        if (reply->status != 400) std::abort();
        if (!http::http_response_bytes(*reply).ends_with("}")) std::abort();
    }
    return 0;
}
