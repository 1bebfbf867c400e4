/*
 * Serves the agent's side of the AI Debug conversation, whose state belongs to the agent
 * controller and is reached through the call. Reading returns messages and posting adds one, and
 * both also replace the conversation's status line, so the latest command decides what it shows.
 */
#include "app/agent/commands/command_handlers.h"
#include "app/agent/agent_controller.h"
#include "app/shared_services.h"

#include "i18n/translate.h"

#include <cstdint>
#include <string>

namespace qv::app::agent_commands {
namespace {

namespace ai_debug = agent::ai_debug;

// " (reply to #{target})" in the window's language.
std::string ai_debug_reply_suffix(const CommandTargets& to, std::uint64_t target) {
    return i18n::translate_fill(to.services.chinese(), " (reply to #{target})", {{"target", target}});
}

}  // namespace

// Even a read changes state: the status is set whether or not there are messages to return.
AgentReply run(const CommandTargets& to, const command::AiDebugMessages& messages, const CommandCall& call) {
    ai_debug::AiDebugConversation& conversation = call.agent.conversation();
    conversation.status = to.services.tr("The connected AI is reading the AI Debug conversation; type your question below.");
    return {200, ai_debug::ai_debug_messages_document(conversation, messages.after_id, messages.limit)};
}

AgentReply run(const CommandTargets& to, const command::AiDebugReply& reply, const CommandCall& call) {
    ai_debug::AiDebugConversation& conversation = call.agent.conversation();
    // Checked before anything is written, so a refused reply leaves messages, transcript and
    // status as they were. A reply without a target skips the check.
    if (reply.reply_to && !ai_debug::is_retained_user_message(conversation, *reply.reply_to))
        return agent::http::bad_request_reply("ai_debug_reply_target_missing",
                                              "reply_to does not identify a retained user message");
    // The push comes first because it yields the id that the status and the answer both carry.
    const std::uint64_t id =
        ai_debug::push_ai_debug_message(conversation, ai_debug::AiDebugRole::Assistant, reply.text, reply.reply_to);
    ai_debug::append_local_transcript(conversation, to.services.tr("Connected AI"), reply.text,
                                      to.services.tr("[earlier local conversation cleared]"));
    // With id 7 and reply_to 5 the English status reads "The connected AI replied to message #7
    // (reply to #5)."; without reply_to the suffix is empty.
    const std::string suffix = reply.reply_to ? ai_debug_reply_suffix(to, *reply.reply_to) : std::string();
    conversation.status = i18n::translate_fill(to.services.chinese(), "The connected AI replied to message #{id}{reply}.",
                                               {{"id", id}, {"reply", suffix}});
    return {200, ai_debug::ai_debug_reply_body(id, reply.reply_to)};
}

}  // namespace qv::app::agent_commands
