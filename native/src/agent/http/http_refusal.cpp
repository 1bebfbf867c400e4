/*
 * Maps each refusal kind to its reply through a constant table indexed by the kind's numeric
 * value. A compile-time check ties the row order to the enumerator order, so the lookup is one
 * array access without a search. The reply builder then chooses between two body forms by whether
 * the row has a sentence.
 */
#include "agent/http/http_refusal.h"

#include <array>

namespace qv::agent::http {
namespace {

constexpr std::array<HttpRefusalEntry, 10> REFUSALS = {{
    {HttpRefusal::RequestTimeout, 408, "http_request_timeout", {}},
    {HttpRefusal::InvalidHttpRequest, 400, "invalid_http_request", {}},
    {HttpRefusal::HeadersTooLarge, 431, "http_headers_too_large", {}},
    {HttpRefusal::HostNotAllowed, 403, "host_not_allowed", {}},
    {HttpRefusal::OriginNotAllowed, 403, "origin_not_allowed", {}},
    {HttpRefusal::VerificationFailed, 401, "mcp_verification_failed",
     "Install Agent MCP and use the current verification code shown by Quellmar Vorn."},
    {HttpRefusal::RequestTooLarge, 413, "http_request_too_large", {}},
    {HttpRefusal::InvalidContentLength, 400, "invalid_content_length", {}},
    {HttpRefusal::InvalidJsonBody, 400, "invalid_json_body", {}},
    {HttpRefusal::RouteNotFound, 404, "route_not_found", {}},
}};

// A swapped row stops the build: RouteNotFound in row 0 has value 9, not 0. A row left out leaves
// a zeroed entry last, whose kind 0 is not 9. A new kind needs its row and a larger array size,
// since the loop walks the rows, not the enumerators.
constexpr bool in_kind_order() {
    for (std::size_t i = 0; i < REFUSALS.size(); ++i)
        if (static_cast<std::size_t>(REFUSALS[i].kind) != i) return false;
    return true;
}
static_assert(in_kind_order());

}  // namespace

const HttpRefusalEntry& http_refusal_entry(HttpRefusal kind) { return REFUSALS[static_cast<std::size_t>(kind)]; }

AgentReply refusal_reply(HttpRefusal kind) {
    const HttpRefusalEntry& entry = http_refusal_entry(kind);
    if (entry.message.empty()) return bare_failure_reply(entry.status, entry.code);
    return failure_reply(entry.status, entry.code, entry.message);
}

}  // namespace qv::agent::http
