#pragma once
// Decisions of the Agent tab: whether an agent counts as connected, how the two cards are laid
// out at a width, and the conversation header's counts.

#include "agent/ai_debug/ai_debug_conversation.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qv::app::view {

// An agent that reached /mcp within this long counts as connected.
inline constexpr std::uint64_t AGENT_CONNECTED_WINDOW_MS = 30'000;
// From this width the MCP card and the summary sit side by side.
inline constexpr float AGENT_CARDS_SIDE_BY_SIDE_WIDTH = 900;
inline constexpr float AGENT_CARDS_GAP = 32;

// The bridge runs and its last /mcp request is at most 30 s old (a clock behind it counts as 0 s).
bool agent_connected(bool bridge_running, std::uint64_t last_mcp_request_ms, std::optional<std::uint64_t> now_unix_ms);

// The MCP card's column width when the cards sit side by side; none when they stack.
std::optional<float> agent_card_column_width(float available_width);

struct ConversationCounts {
    std::uint64_t messages = 0;
    std::uint64_t awaiting_reply = 0;  // user messages no retained message answers
    friend bool operator==(const ConversationCounts&, const ConversationCounts&) = default;
};
ConversationCounts conversation_counts(const agent::ai_debug::AiDebugConversation& conversation);

}  // namespace qv::app::view
