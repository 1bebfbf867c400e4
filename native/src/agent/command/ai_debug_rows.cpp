// The rows of the AI Debug conversation: the agent reads the engineer's messages and replies.
#include "agent/command/command_table.h"
#include "agent/route_rules.h"
#include "base/unicode_text.h"

#include <algorithm>

namespace qv::agent::command {

using http::bad_request_reply;

// The bounds here describe the tool to the agent; the parser below applies its own. A change to
// the maximum has to be made in both.
constexpr char ai_debug_messages_input_schema[] =
    R"({"type":"object","properties":{"after_id":{"type":"integer","minimum":0,"default":0},)"
    R"("limit":{"type":"integer","minimum":1,"maximum":128,"default":50}},"additionalProperties":false})";

// When the query yields no after_id the cursor is 0, which starts at the oldest retained message.
// A limit above 128 is lowered to 128 and not refused.
template <>
RouteOutcome parse_route<AiDebugMessages>(const AgentRouteRequest& r) {
    return AgentCommand(command::AiDebugMessages{query_unsigned_value(r.query, "after_id").value_or(0),
                                                 std::min<std::uint64_t>(parse_limit(r.query), 128)});
}

constexpr char ai_debug_reply_input_schema[] =
    R"({"type":"object","properties":{"reply_to":{"type":"integer","minimum":1},)"
    R"("text":{"type":"string","minLength":1,"maxLength":4096}},"required":["text"],"additionalProperties":false})";

template <>
RouteOutcome parse_route<AiDebugReply>(const AgentRouteRequest& r) {
    const Body* text = body_member(r.body, "text");
    // Stays empty when text is missing or is not a string, so those cases go through the same
    // check as a blank text.
    std::string_view trimmed;
    // Trimming comes before the length check, so surrounding white space does not count towards
    // the 4096 bytes. The result is a view into the request body.
    if (text != nullptr && text->is_string()) trimmed = base::trim_unicode_space(text->get_ref<const std::string&>());
    if (!is_bounded_utf8_text(trimmed))
        return bad_request_reply("ai_debug_reply_invalid", "text must contain 1 through 4096 bytes of displayable UTF-8 text");
    // Copies the view into a string of its own, because the command may outlive the request body.
    command::AiDebugReply reply{std::nullopt, std::string(trimmed)};
    // A missing reply_to is accepted and leaves the target empty, but one that is present must be
    // at least 1. Whether that message is still retained cannot be told from the request.
    if (const Body* target = body_member(r.body, "reply_to")) {
        const auto id = non_negative_integer(target);
        if (!id || *id == 0) return bad_request_reply("ai_debug_reply_target_invalid", "reply_to must be a positive message id");
        reply.reply_to = *id;
    }
    return AgentCommand(std::move(reply));
}

// A GET takes its inputs from the query string, so this tool names the AfterIdLimit query where
// the reply tool, which posts a body, has None.
constinit const CommandRow AiDebugMessages::row{"AiDebugMessages", "", nullptr,
    {"GET", "/v1/agent/ai-debug/messages", parse_route<AiDebugMessages>},
    {"quellmar_ai_debug_messages", ToolGroup::None, ToolQuery::AfterIdLimit, ai_debug_messages_input_schema,
     "Read messages typed in the Quellmar AI Debug window. Use after_id as a cursor, inspect status/log/report as needed, then answer user messages with quellmar_ai_debug_reply."}};

constinit const CommandRow AiDebugReply::row{"AiDebugReply", "replying in AI Debug", nullptr,
    {"POST", "/v1/agent/ai-debug/reply", parse_route<AiDebugReply>},
    {"quellmar_ai_debug_reply", ToolGroup::None, ToolQuery::None, ai_debug_reply_input_schema,
     "Post the connected AI response into the Quellmar AI Debug window. Set reply_to to the user message id when responding to a specific question."}};

}  // namespace qv::agent::command
