#pragma once
// The AI Debug conversation: a memory-only chat between the engineer at the Agent panel and the
// paired agent. Bounded at 128 messages and about 32 KiB of transcript; every text that leaves
// memory (an evicted message, a cleared transcript, the cut tail of a long text) is zero-filled.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace qv::agent::ai_debug {

inline constexpr std::size_t kMessageLimit = 128;
inline constexpr std::size_t kTextByteLimit = 4096;
inline constexpr std::size_t kTranscriptByteLimit = 32'768;

enum class AiDebugRole : std::uint8_t { User = 0, Assistant = 1 };

// "user" or "assistant".
std::string_view role_name(AiDebugRole role);

struct AiDebugMessage {
    std::uint64_t id = 0;
    AiDebugRole role = AiDebugRole::User;
    std::string text;
    std::optional<std::uint64_t> reply_to;  // the user message an agent reply answers
};

struct AiDebugConversation {
    std::deque<AiDebugMessage> messages;  // oldest at the front
    std::uint64_t next_id = 1;            // saturates at the largest value instead of wrapping
    std::string transcript;               // shown in the Agent panel
    std::string status;                   // the panel's one-line status

    AiDebugConversation() = default;
    AiDebugConversation(AiDebugConversation&&) = default;
    AiDebugConversation& operator=(AiDebugConversation&&) = default;
    // The conversation ends with the process; its texts are zero-filled before they are released.
    ~AiDebugConversation();
};

// Stores a message (evicting the oldest past 127, cutting the text to 4096 bytes) and returns its id.
std::uint64_t push_ai_debug_message(AiDebugConversation& conversation, AiDebugRole role, std::string text,
                                    std::optional<std::uint64_t> reply_to);

// Appends "label:\ntext" as one block, blocks separated by an empty line. A transcript that
// would pass 32 KiB is zero-filled and restarted with `cleared_notice` and two line feeds first.
void append_local_transcript(AiDebugConversation& conversation, std::string_view label, std::string_view text,
                             std::string_view cleared_notice);

// Cuts a text to at most 4096 bytes at a character boundary; no removed byte stays in memory.
void truncate_utf8_4096(std::string& text);

// The panel's clear: zero-fills and drops every message and the transcript; ids keep counting.
void clear_ai_debug_conversation(AiDebugConversation& conversation);

// A retained message with this id that the user typed (agent replies never qualify).
bool is_retained_user_message(const AiDebugConversation& conversation, std::uint64_t id);

// {id, reply_to, role, text}.
nlohmann::json ai_debug_message_json(const AiDebugMessage& message);

// The messages document: messages with ids above `after_id`, oldest first, at most `limit`
// (0 counts as 1, capped at 128), with the ids of every unanswered retained user message.
nlohmann::json ai_debug_messages_document(const AiDebugConversation& conversation, std::uint64_t after_id,
                                          std::uint64_t limit);

// {displayed, message_id, ok, reply_to}: the answer to a stored agent reply.
nlohmann::json ai_debug_reply_body(std::uint64_t message_id, std::optional<std::uint64_t> reply_to);

}  // namespace qv::agent::ai_debug
