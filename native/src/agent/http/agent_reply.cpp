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
    if (!fields.is_object()) fields = nlohmann::json::object();
    fields["ok"] = true;
    return {200, std::move(fields)};
}

}  // namespace qv::agent::http
