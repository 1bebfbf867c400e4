/*
 * Tests a conversation held in one plain value that free functions change in place: pushed
 * messages take their ids from a counter and are read back as JSON pages, while a plain-text
 * transcript is built up separately beside them. No conversation is shared between tests, and no
 * socket or thread is involved, so a result depends only on the order of calls. The queue is
 * bounded by message count and the transcript by bytes; clearing empties both but leaves the
 * counter alone.
 */
#include "agent/ai_debug/ai_debug_conversation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace qv::agent::ai_debug;

namespace {

constexpr std::string_view kNotice = "[earlier local conversation cleared]";

// at() throws when a key is missing, so a document without messages fails the test instead of
// passing for an empty page.
std::vector<std::uint64_t> ids_of(const nlohmann::json& document) {
    std::vector<std::uint64_t> ids;
    for (const auto& m : document.at("messages")) ids.push_back(m.at("id").get<std::uint64_t>());
    return ids;
}

TEST(AiDebugConversation, FirstMessageHasIdOneAndIsReturnedAfterZero) {
    AiDebugConversation c;
    EXPECT_EQ(push_ai_debug_message(c, AiDebugRole::User, "Why is LED0 stuck?", std::nullopt), 1u);
    // Ids start at 1, so an after_id of 0 reads from the beginning.
    const nlohmann::json doc = ai_debug_messages_document(c, 0, 128);
    // Both sides are parsed JSON: key order and spacing do not matter, but an extra or missing
    // field does.
    EXPECT_EQ(doc, nlohmann::json::parse(R"({
      "guidance": "Use quellmar_status, quellmar_logs, and quellmar_report for live evidence, then call quellmar_ai_debug_reply.",
      "messages": [{"id": 1, "reply_to": null, "role": "user", "text": "Why is LED0 stuck?"}],
      "next_cursor": 1, "ok": true, "pending_user_ids": [1], "returned": 1,
      "schema": "quellmar.ai-debug.messages.v1", "session": "memory_only"})"));
}

TEST(AiDebugConversation, StoredTextsNeverExceed4096Bytes) {
    AiDebugConversation c;
    push_ai_debug_message(c, AiDebugRole::Assistant, std::string(5000, 'x'), std::nullopt);
    EXPECT_EQ(c.messages.back().text.size(), 4096u);
}

TEST(AiDebugConversation, QueueKeepsTheNewest128) {
    AiDebugConversation c;
    for (int i = 0; i < 130; ++i) push_ai_debug_message(c, AiDebugRole::User, "q" + std::to_string(i), std::nullopt);
    ASSERT_EQ(c.messages.size(), 128u);
    // Ids 1 to 130 were given out; the two oldest fell off the front, leaving 3 to 130.
    EXPECT_EQ(c.messages.front().id, 3u);
    EXPECT_EQ(c.messages.back().id, 130u);
    EXPECT_FALSE(is_retained_user_message(c, 2));
    EXPECT_TRUE(is_retained_user_message(c, 3));
}

TEST(AiDebugConversation, IdsSaturateInsteadOfWrapping) {
    AiDebugConversation c;
    // next_id is what the next push hands out. At the maximum it stays put, so both messages share
    // one id; wrapping would give the second id 0, which no after_id could ever reach.
    c.next_id = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(push_ai_debug_message(c, AiDebugRole::User, "a", std::nullopt), UINT64_MAX);
    EXPECT_EQ(push_ai_debug_message(c, AiDebugRole::User, "b", std::nullopt), UINT64_MAX);
}

TEST(AiDebugConversation, AgentRepliesAreNotReplyTargets) {
    AiDebugConversation c;
    push_ai_debug_message(c, AiDebugRole::User, "q", std::nullopt);
    // Replies draw from the same counter, so this one gets id 2. It is in the queue, and only its
    // role keeps it from counting as a user message.
    const auto reply = push_ai_debug_message(c, AiDebugRole::Assistant, "a", 1);
    EXPECT_FALSE(is_retained_user_message(c, reply));
    EXPECT_FALSE(is_retained_user_message(c, 99));
}

// after_id and limit are the inputs, the rest is expected. next_cursor is the last id returned, or
// after_id itself for an empty page, so it can be passed back as the next after_id.
struct PageCase {
    std::uint64_t after_id, limit;
    std::vector<std::uint64_t> ids;
    std::uint64_t next_cursor;
};

TEST(AiDebugConversation, AfterIdAndLimitPickThePage) {
    AiDebugConversation c;
    for (int i = 0; i < 200; ++i) push_ai_debug_message(c, AiDebugRole::User, "m", std::nullopt);  // ids 73..200 kept
    std::vector<std::uint64_t> all;
    for (std::uint64_t id = 73; id <= 200; ++id) all.push_back(id);
    // A page holds the oldest messages with an id above after_id: 150 with limit 2 gives 151 and
    // 152, and cursor 152 goes on at 153. Starting from 0 skips the dropped ids 1 to 72 without an
    // error.
    const PageCase cases[] = {
        {0, 0, {73}, 73},                       // limit 0 gives one message
        {0, 1000, all, 200},                    // capped at 128
        {150, 2, {151, 152}, 152},
        {199, 50, {200}, 200},
        {500, 10, {}, 500},                     // beyond the newest: nothing, cursor stays
    };
    for (const PageCase& pc : cases) {
        const nlohmann::json doc = ai_debug_messages_document(c, pc.after_id, pc.limit);
        EXPECT_EQ(ids_of(doc), pc.ids) << pc.after_id << "/" << pc.limit;
        EXPECT_EQ(doc.at("returned"), pc.ids.size());
        EXPECT_EQ(doc.at("next_cursor"), pc.next_cursor);
    }
}

TEST(AiDebugConversation, PendingUserIdsCoverEveryRetainedMessageWhateverThePage) {
    AiDebugConversation c;
    for (int i = 0; i < 3; ++i) push_ai_debug_message(c, AiDebugRole::User, "q", std::nullopt);
    push_ai_debug_message(c, AiDebugRole::Assistant, "answer", 2);
    // These pages hold four messages, one and none, yet the pending list stays the same: message 2
    // has its answer, 1 and 3 do not.
    for (auto [after, limit] : {std::pair<std::uint64_t, std::uint64_t>{0, 200}, {3, 1}, {10, 5}})
        EXPECT_EQ(ai_debug_messages_document(c, after, limit).at("pending_user_ids"), nlohmann::json({1, 3}));
    EXPECT_EQ(ai_debug_message_json(c.messages.back()),
              nlohmann::json::parse(R"({"id": 4, "reply_to": 2, "role": "assistant", "text": "answer"})"));
}

TEST(AiDebugConversation, TranscriptBlocksAreSeparatedByOneEmptyLine) {
    AiDebugConversation c;
    // The separator is written before a block, and only if there is text already, so the first
    // block has no leading empty line.
    append_local_transcript(c, "You", "hello", kNotice);
    append_local_transcript(c, "Connected AI", "hi", kNotice);
    EXPECT_EQ(c.transcript, "You:\nhello\n\nConnected AI:\nhi");
    c.transcript = "x";  // a one-byte transcript still gets the separator
    append_local_transcript(c, "You", "y", kNotice);
    EXPECT_EQ(c.transcript, "x\n\nYou:\ny");
}

TEST(AiDebugConversation, TranscriptPast32KiBRestartsWithTheNotice) {
    AiDebugConversation c;
    // 32,700 bytes plus 2 for the separator, 14 for the heading and 100 of text make 32,816, past
    // the limit of 32,768. The old text is then dropped whole, not trimmed.
    c.transcript.assign(32'700, 'a');
    append_local_transcript(c, "Connected AI", std::string(100, 'b'), kNotice);
    EXPECT_EQ(c.transcript, std::string(kNotice) + "\n\nConnected AI:\n" + std::string(100, 'b'));

    // One block longer than the limit is still appended whole after the notice.
    append_local_transcript(c, "You", std::string(40'000, 'c'), kNotice);
    // 2 is the separator and 5 is "You:" with its line break; the earlier block of b's is gone.
    EXPECT_EQ(c.transcript.size(), kNotice.size() + 2 + 5 + 40'000);
}

TEST(AiDebugConversation, TruncationStopsAtACharacterBoundary) {
    struct Case {
        std::string text;
        std::size_t expected;
    };
    const std::string three = "\xE2\x82\xAC";  // a three-byte character
    // Counting bytes from 0, the character in the second case fills 4095 to 4097, so a cut at 4096
    // would split it and it is left out whole. In the last case it fills 4093 to 4095 and just
    // fits.
    const Case cases[] = {
        {std::string(4096, 'a'), 4096},
        {std::string(4095, 'a') + three + "zz", 4095},  // byte 4096 is the 2nd byte of the character
        {std::string(4094, 'a') + three + "zz", 4094},  // byte 4096 is the 3rd byte
        {std::string(4096, 'a') + three, 4096},
        {std::string(4093, 'a') + three + "zzz", 4096},  // the character ends exactly at the cut
    };
    for (const Case& tc : cases) {
        std::string text = tc.text;
        truncate_utf8_4096(text);
        EXPECT_EQ(text.size(), tc.expected);
        // The result must be a plain prefix, with no mark added where the text was cut.
        EXPECT_EQ(text, tc.text.substr(0, tc.expected));
    }
}

TEST(AiDebugConversation, ClearKeepsTheIdCounter) {
    AiDebugConversation c;
    push_ai_debug_message(c, AiDebugRole::User, "q", std::nullopt);
    append_local_transcript(c, "You", "q", kNotice);
    clear_ai_debug_conversation(c);
    EXPECT_TRUE(c.messages.empty());
    EXPECT_TRUE(c.transcript.empty());
    // If ids began again at 1, a reader still holding cursor 1 would never be given this message.
    EXPECT_EQ(push_ai_debug_message(c, AiDebugRole::User, "again", std::nullopt), 2u);
}

TEST(AiDebugConversation, ReplyBodyWritesAMissingTargetAsNull) {
    EXPECT_EQ(ai_debug_reply_body(5, std::nullopt),
              nlohmann::json::parse(R"({"displayed": true, "message_id": 5, "ok": true, "reply_to": null})"));
    EXPECT_EQ(ai_debug_reply_body(6, 2).at("reply_to"), 2);
}

}  // namespace
