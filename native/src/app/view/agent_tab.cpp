/*
 * Holds three independent, stateless decisions for the Agent tab: connection status, card width
 * and message counts.
 */
#include "app/view/agent_tab.h"

#include <algorithm>

namespace qv::app::view {

bool agent_connected(bool bridge_running, std::uint64_t last_mcp_request_ms, std::optional<std::uint64_t> now_unix_ms) {
    // A zero timestamp means no request was recorded; without this test a missing clock would make
    // it count as connected.
    if (!bridge_running || last_mcp_request_ms == 0) return false;
    // A clock before 1970 or behind the request counts as no time elapsed.
    const std::uint64_t now = now_unix_ms.value_or(0);
    const std::uint64_t elapsed = now > last_mcp_request_ms ? now - last_mcp_request_ms : 0;
    return elapsed <= AGENT_CONNECTED_WINDOW_MS;
}

std::optional<float> agent_card_column_width(float available_width) {
    if (available_width < AGENT_CARDS_SIDE_BY_SIDE_WIDTH) return std::nullopt;
    // The gap comes off before the split: at 900 the column is (900 - 32) * 0.6 = 520.8.
    return (available_width - AGENT_CARDS_GAP) * 0.6f;
}

ConversationCounts conversation_counts(const agent::ai_debug::AiDebugConversation& conversation) {
    using agent::ai_debug::AiDebugRole;
    ConversationCounts counts;
    counts.messages = conversation.messages.size();
    for (const auto& message : conversation.messages) {
        if (message.role != AiDebugRole::User) continue;
        // A reply from any role counts, wherever it stands in the list. Each user message scans
        // the whole conversation, so the cost grows with the square of its length.
        const bool answered = std::any_of(conversation.messages.begin(), conversation.messages.end(),
                                          [&](const auto& other) { return other.reply_to == message.id; });
        if (!answered) ++counts.awaiting_reply;
    }
    return counts;
}

}  // namespace qv::app::view
