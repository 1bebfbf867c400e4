#include "app/agent/commands/command_handlers.h"

#include "app/main_app.h"
#include "i18n/translate.h"

#include <cstdint>
#include <string>

namespace qv::app::agent_commands {
namespace {

namespace ai_debug = agent::ai_debug;

// " (reply to #{target})" in the window's language.
std::string ai_debug_reply_suffix(const MainApp& app, std::uint64_t target) {
    return i18n::translate_fill(app.chinese(), " (reply to #{target})", {{"target", target}});
}

}  // namespace

AgentReply run(MainApp& app, const command::AiDebugMessages& messages, const CommandCall&) {
    ai_debug::AiDebugConversation& conversation = app.agent.ai_debug;
    conversation.status = app.tr("The connected AI is reading the AI Debug conversation; type your question below.");
    return {200, ai_debug::ai_debug_messages_document(conversation, messages.after_id, messages.limit)};
}

AgentReply run(MainApp& app, const command::AiDebugReply& reply, const CommandCall&) {
    ai_debug::AiDebugConversation& conversation = app.agent.ai_debug;
    if (reply.reply_to && !ai_debug::is_retained_user_message(conversation, *reply.reply_to))
        return agent::http::bad_request_reply("ai_debug_reply_target_missing",
                                              "reply_to does not identify a retained user message");
    const std::uint64_t id =
        ai_debug::push_ai_debug_message(conversation, ai_debug::AiDebugRole::Assistant, reply.text, reply.reply_to);
    ai_debug::append_local_transcript(conversation, app.tr("Connected AI"), reply.text,
                                      app.tr("[earlier local conversation cleared]"));
    const std::string suffix = reply.reply_to ? ai_debug_reply_suffix(app, *reply.reply_to) : std::string();
    conversation.status = i18n::translate_fill(app.chinese(), "The connected AI replied to message #{id}{reply}.",
                                               {{"id", id}, {"reply", suffix}});
    return {200, ai_debug::ai_debug_reply_body(id, reply.reply_to)};
}

}  // namespace qv::app::agent_commands
