/*
 * Moves the typed text from the message box into the AI Debug conversation and its local
 * transcript, or clears all three. The free functions work on AgentState alone and take the bridge
 * state and language as arguments; the AgentController methods supply these from the live state.
 * Either way the outcome is told through ai_debug.status.
 */
#include "app/agent/ai_debug_composer.h"

#include "app/agent/agent_controller.h"

#include "base/unicode_text.h"
#include "i18n/translate.h"
#include "platform/zero_fill.h"

namespace qv::app {

namespace ai_debug = agent::ai_debug;

bool send_ai_debug_input(AgentState& agent, bool bridge_running, bool chinese) {
    // The cut comes before the trim, so outer spaces use up the limit: 10 spaces and then 4096
    // ASCII letters queue 4086 letters.
    ai_debug::truncate_utf8_4096(agent.ai_debug_input);
    std::string trimmed(base::trim_unicode_space(agent.ai_debug_input));
    if (trimmed.empty()) return false;
    // The box keeps its text here, so the message can be sent once the bridge runs; only the
    // trimmed copy is wiped.
    if (!bridge_running) {
        agent.ai_debug.status =
            std::string(i18n::translate(chinese, "Agent MCP is not running; install or restart the package in Packages first."));
        platform::zero_fill(trimmed);
        return false;
    }
    platform::zero_fill(agent.ai_debug_input);
    const std::uint64_t id = ai_debug::push_ai_debug_message(agent.ai_debug, ai_debug::AiDebugRole::User, trimmed, std::nullopt);
    ai_debug::append_local_transcript(agent.ai_debug, i18n::translate(chinese, "You"), trimmed,
                                      i18n::translate(chinese, "[earlier local conversation cleared]"));
    agent.ai_debug.status = i18n::translate_fill(
        chinese,
        "Message #{id} is queued locally; the paired AI can read and answer it after calling quellmar_ai_debug_messages.",
        {{"id", id}});
    platform::zero_fill(trimmed);
    return true;
}

void clear_local_ai_debug_conversation(AgentState& agent, bool chinese) {
    ai_debug::clear_ai_debug_conversation(agent.ai_debug);
    platform::zero_fill(agent.ai_debug_input);
    agent.ai_debug.status = std::string(i18n::translate(
        chinese, "Local AI Debug conversation cleared; MCP pairing and the hardware connection are unaffected."));
}

bool AgentController::send_ai_debug_input() {
    return qv::app::send_ai_debug_input(state_, state_.running(), services_.chinese());
}

void AgentController::clear_ai_debug_conversation() { clear_local_ai_debug_conversation(state_, services_.chinese()); }

}  // namespace qv::app
