/*
 * Keeps the chat in two separate records: a bounded queue of messages that the agent reads by id,
 * and one transcript string for the panel. Adding to one does not touch the other, so a caller
 * that wants both has to call both functions. Text is zero-filled before its buffer is given up,
 * and the code relies on platform::zero_fill also leaving the string empty, since new text is
 * appended straight after it. Nothing here takes a lock, so access from several threads must be
 * serialized by the callers.
 */
#include "agent/ai_debug/ai_debug_conversation.h"

#include "base/saturating.h"
#include "base/utf8.h"
#include "platform/zero_fill.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace qv::agent::ai_debug {

namespace {

// Grows `text` to hold `extra` more bytes without leaving the old buffer's bytes behind.
void reserve_wiped(std::string& text, std::size_t extra) {
    // Saturating, because a wrapped sum would look small and pass the capacity test below.
    const std::size_t needed = base::sat_add(text.size(), extra);
    if (needed <= text.capacity()) return;
    std::string grown;
    // At least doubles the capacity, so repeated small appends rarely copy. With capacity 100,
    // size 90 and 20 extra bytes, 110 are needed and 200 are reserved.
    grown.reserve(std::max(needed, base::sat_mul(text.capacity(), std::size_t{2})));
    grown.append(text);
    // Must come before the swap: afterwards the old buffer belongs to `grown`, which frees it on
    // return. A plain append could reallocate and release the old bytes unwiped.
    platform::zero_fill(text);
    text.swap(grown);
}

}  // namespace

AiDebugConversation::~AiDebugConversation() {
    clear_ai_debug_conversation(*this);
    // The clear above covers the messages and the transcript but leaves the status line, so it is
    // wiped here.
    platform::zero_fill(status);
}

std::string_view role_name(AiDebugRole role) { return role == AiDebugRole::Assistant ? "assistant" : "user"; }

std::uint64_t push_ai_debug_message(AiDebugConversation& conversation, AiDebugRole role, std::string text,
                                    std::optional<std::uint64_t> reply_to) {
    // Makes room before the insertion: with 128 messages stored one is dropped, leaving 127, and
    // the new one brings the count back to 128.
    while (conversation.messages.size() > kMessageLimit - 1) {
        platform::zero_fill(conversation.messages.front().text);
        conversation.messages.pop_front();
    }
    truncate_utf8_4096(text);  // the store's bound holds whatever a caller passes
    const std::uint64_t id = conversation.next_id;
    // Stopping at the maximum keeps ids from wrapping to small values, which a reader's cursor
    // would skip as already seen.
    if (conversation.next_id != UINT64_MAX) ++conversation.next_id;
    conversation.messages.push_back(AiDebugMessage{id, role, std::move(text), reply_to});
    return id;
}

void append_local_transcript(AiDebugConversation& conversation, std::string_view label, std::string_view text,
                             std::string_view cleared_notice) {
    std::string& transcript = conversation.transcript;
    // Four of the five bytes are the gap and the ":\n"; the fifth is spare. A block added without
    // a restart therefore leaves at most 32,767 bytes.
    const std::size_t need =
        base::sat_add(base::sat_add(base::sat_add(label.size(), text.size()), std::size_t{5}), transcript.size());
    if (need > kTranscriptByteLimit) {
        platform::zero_fill(transcript);
        reserve_wiped(transcript, cleared_notice.size() + 2);
        transcript.append(cleared_notice);
        transcript.append("\n\n");
    }
    // Evaluated after a possible restart, whose notice already ends in an empty line and so needs
    // no second gap.
    const bool needs_gap = !transcript.empty() && !transcript.ends_with("\n\n");
    // Reserves for the gap, label, ":\n" and text together, so none of the appends below
    // reallocates and leaves old transcript bytes behind.
    reserve_wiped(transcript, base::sat_add(base::sat_add(label.size(), text.size()), std::size_t{4}));
    if (needs_gap) transcript.append("\n\n");
    transcript.append(label);
    transcript.append(":\n");
    transcript.append(text);
}

void truncate_utf8_4096(std::string& text) {
    if (text.size() <= kTextByteLimit) return;
    std::size_t cut = kTextByteLimit;
    // A cut before a continuation byte would split a character: step back over at most three.
    for (int step = 0; step < 3 && cut > 0 && base::is_utf8_continuation(text[cut]); ++step) --cut;
    std::string kept(text.data(), cut);
    // Wipes the whole text, not just its tail, which is why the kept part was copied out first;
    // that copy is wiped in turn.
    platform::zero_fill(text);
    text.append(kept);
    platform::zero_fill(kept);
}

void clear_ai_debug_conversation(AiDebugConversation& conversation) {
    for (AiDebugMessage& message : conversation.messages) platform::zero_fill(message.text);
    conversation.messages.clear();
    platform::zero_fill(conversation.transcript);
}

bool is_retained_user_message(const AiDebugConversation& conversation, std::uint64_t id) {
    return std::any_of(conversation.messages.begin(), conversation.messages.end(), [id](const AiDebugMessage& m) {
        return m.id == id && m.role == AiDebugRole::User;
    });
}

nlohmann::json ai_debug_message_json(const AiDebugMessage& message) {
    return {{"id", message.id},
            {"reply_to", message.reply_to ? nlohmann::json(*message.reply_to) : nlohmann::json(nullptr)},
            {"role", role_name(message.role)},
            {"text", message.text}};
}

nlohmann::json ai_debug_messages_document(const AiDebugConversation& conversation, std::uint64_t after_id,
                                          std::uint64_t limit) {
    const std::uint64_t effective = limit == 0 ? 1 : std::min<std::uint64_t>(limit, kMessageLimit);
    nlohmann::json returned = nlohmann::json::array();
    // Stays at after_id when nothing is returned, so an idle reader can pass the same cursor
    // again.
    std::uint64_t next_cursor = after_id;
    std::unordered_set<std::uint64_t> answered;
    for (const AiDebugMessage& message : conversation.messages) {
        // Recorded before the page filter, so a reply outside the requested page still marks its
        // question as answered.
        if (message.reply_to) answered.insert(*message.reply_to);
        // Skips instead of leaving the loop, because later replies must still be collected. With
        // ids 1 to 5, after_id 2 and limit 2, messages 3 and 4 are returned and next_cursor is 4.
        if (message.id <= after_id || returned.size() >= effective) continue;
        returned.push_back(ai_debug_message_json(message));
        next_cursor = message.id;
    }
    // Needs a second pass, since a reply is stored after the message it answers. The cursor and
    // the limit do not apply to this list.
    nlohmann::json pending = nlohmann::json::array();
    for (const AiDebugMessage& message : conversation.messages)
        if (message.role == AiDebugRole::User && !answered.contains(message.id)) pending.push_back(message.id);
    // Read before the array is moved into the document below.
    const std::size_t count = returned.size();
    return {{"guidance",
             "Use quellmar_status, quellmar_logs, and quellmar_report for live evidence, then call "
             "quellmar_ai_debug_reply."},
            {"messages", std::move(returned)},
            {"next_cursor", next_cursor},
            {"ok", true},
            {"pending_user_ids", std::move(pending)},
            {"returned", count},
            {"schema", "quellmar.ai-debug.messages.v1"},
            {"session", "memory_only"}};
}

nlohmann::json ai_debug_reply_body(std::uint64_t message_id, std::optional<std::uint64_t> reply_to) {
    return {{"displayed", true},
            {"message_id", message_id},
            {"ok", true},
            {"reply_to", reply_to ? nlohmann::json(*reply_to) : nlohmann::json(nullptr)}};
}

}  // namespace qv::agent::ai_debug
