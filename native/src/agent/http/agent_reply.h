#pragma once
// AgentReply: every answer of the agent server, an HTTP status and a JSON body, and the
// builders that give every reply the same shape. Bodies are nlohmann::json values, whose
// objects keep their keys in byte order, as every reply writes them.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::agent::http {

struct AgentReply {
    std::uint16_t status = 200;
    nlohmann::json body;

    bool success() const { return status >= 200 && status <= 299; }
    bool operator==(const AgentReply&) const = default;
};

// {"error", "message", "ok": false} with the given status.
AgentReply failure_reply(std::uint16_t status, std::string_view code, std::string_view message);
// {"error", "ok": false}: the request checks' refusals, which carry no message.
AgentReply bare_failure_reply(std::uint16_t status, std::string_view code);

AgentReply bad_request_reply(std::string_view code, std::string_view message);
AgentReply internal_error_reply(std::string_view code, std::string_view message);
AgentReply conflict_reply(std::string_view code, std::string_view message);
AgentReply accepted_reply(std::string_view operation, std::string_view message);
AgentReply ok_reply(nlohmann::json fields);

// A board-control acknowledgement: 200 {"ok": true, "operation": "de1_control", "report"} when the
// protocol acknowledged the command and the transport is healthy, else 409 "de1_control_degraded"
// with the same report: the command completed and must not be replayed.
AgentReply de1_control_reply(bool protocol_acknowledged, bool transport_healthy, nlohmann::json report);

}  // namespace qv::agent::http
