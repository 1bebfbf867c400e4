/*
 * Builds replies as a status plus a JSON object that carries a boolean "ok", true for the 2xx
 * replies and false for the rest. The fixed-status failure helpers all go through failure_reply,
 * so their shape is decided there.
 */
#include "agent/http/agent_reply.h"

namespace qv::agent::http {

AgentReply failure_reply(std::uint16_t status, std::string_view code, std::string_view message) {
    return {status, {{"ok", false}, {"error", std::string(code)}, {"message", std::string(message)}}};
}

AgentReply bare_failure_reply(std::uint16_t status, std::string_view code) {
    return {status, {{"ok", false}, {"error", std::string(code)}}};
}

AgentReply bad_request_reply(std::string_view code, std::string_view message) { return failure_reply(400, code, message); }
AgentReply internal_error_reply(std::string_view code, std::string_view message) { return failure_reply(500, code, message); }
AgentReply conflict_reply(std::string_view code, std::string_view message) { return failure_reply(409, code, message); }

AgentReply accepted_reply(std::string_view operation, std::string_view message) {
    return {202, {{"ok", true}, {"operation", std::string(operation)}, {"message", std::string(message)}}};
}

AgentReply ok_reply(nlohmann::json fields) {
    // Setting a string key on an array or a scalar would throw, so such a value is discarded:
    // passing [1, 2] yields just {"ok": true}.
    if (!fields.is_object()) fields = nlohmann::json::object();
    // Overwrites any "ok" the caller put in the fields.
    fields["ok"] = true;
    return {200, std::move(fields)};
}

// Both flags must hold for a 200; an acknowledged command over an unhealthy transport still gets
// 409.
AgentReply de1_control_reply(bool protocol_acknowledged, bool transport_healthy, nlohmann::json report) {
    if (protocol_acknowledged && transport_healthy)
        return {200, {{"ok", true}, {"operation", "de1_control"}, {"report", std::move(report)}}};
    return {409,
            {{"ok", false},
             {"error", "de1_control_degraded"},
             {"operation", "de1_control"},
             {"message", "Acknowledgement and transport health differ; inspect report. Do not replay the completed command."},
             {"report", std::move(report)}}};
}

}  // namespace qv::agent::http
