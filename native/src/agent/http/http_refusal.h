#pragma once
// The refusals of the request checks: one row per kind with its status, stable code and, for
// the one refusal an agent's user must act on, its sentence. The others carry only the code.

#include "agent/http/agent_reply.h"

#include <cstdint>
#include <string_view>

namespace qv::agent::http {

enum class HttpRefusal : std::uint8_t {
    RequestTimeout,
    InvalidHttpRequest,
    HeadersTooLarge,
    HostNotAllowed,
    OriginNotAllowed,
    VerificationFailed,
    RequestTooLarge,
    InvalidContentLength,
    InvalidJsonBody,
    RouteNotFound,
};

struct HttpRefusalEntry {
    HttpRefusal kind;
    std::uint16_t status;
    std::string_view code;
    std::string_view message;  // empty: the reply carries no message
};

const HttpRefusalEntry& http_refusal_entry(HttpRefusal kind);
AgentReply refusal_reply(HttpRefusal kind);

}  // namespace qv::agent::http
