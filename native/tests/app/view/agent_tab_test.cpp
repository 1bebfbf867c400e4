/*
 * Checks the Agent tab's logic without drawing a window: how the access code is masked, what the
 * client snippets contain, when the agent counts as connected, and how the local conversation is
 * filled and emptied. The composer tests share one path: text in the input field is trimmed,
 * queued as a user message in the agent's conversation, and reported through its status line. A
 * refused send leaves the input as it was. Message ids tie answers to questions, so they must
 * outlive a clear.
 */
#include "app/agent/ai_debug_composer.h"
#include "app/view/agent_mcp_card.h"
#include "app/view/agent_tab.h"

#include <gtest/gtest.h>

using namespace qv::app;
using namespace qv::app::view;
namespace ai_debug = qv::agent::ai_debug;

namespace {

const std::string CODE = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMnopq";  // 43 characters, as generated
// Twelve bullets of three UTF-8 bytes each. Their number is fixed, so the mask does not give away
// the length of the code.
const std::string MASK = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
                         "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

}  // namespace

TEST(AgentMcpCard, HiddenCodeShowsTwelveBulletsAndTheLastFourCharacters) {
    EXPECT_EQ(displayed_access_code(CODE, false), MASK + "nopq");
    EXPECT_EQ(displayed_access_code(CODE, true), CODE);
    // A code of three characters has no four to show, so the mask stands alone instead of
    // revealing all of it.
    EXPECT_EQ(displayed_access_code("abc", false), MASK);
    EXPECT_EQ(mcp_endpoint_url(18080), "http://127.0.0.1:18080/mcp");
}

TEST(AgentMcpCard, EverySnippetCopiesTheRealCodeAndShowsOnlyTheMask) {
    for (const auto& choice : MCP_CLIENT_CHOICES) {
        const McpSnippet snippet = mcp_client_snippet(choice.kind, 18080, CODE, false);
        EXPECT_NE(snippet.clipboard.find(CODE), std::string::npos) << choice.label;
        EXPECT_EQ(snippet.screen.find(CODE), std::string::npos) << choice.label;
        EXPECT_NE(snippet.screen.find(MASK + "nopq"), std::string::npos) << choice.label;
        // The screen form differs from the copied one only where the code stands.
        std::string unmasked = snippet.screen;
        // Only the first masked code is replaced, so the equality below also proves that the code
        // stands in the snippet exactly once.
        unmasked.replace(unmasked.find(MASK + "nopq"), (MASK + "nopq").size(), CODE);
        EXPECT_EQ(unmasked, snippet.clipboard) << choice.label;
        EXPECT_EQ(mcp_client_snippet(choice.kind, 18080, CODE, true).screen, snippet.clipboard);
    }
    EXPECT_EQ(mcp_client_snippet(McpClientKind::ClaudeCode, 18080, "K", true).clipboard,
              "claude mcp add --transport http quellmar-vorn http://127.0.0.1:18080/mcp --header \"Authorization: Bearer K\"");
    // The whole text is compared, so indentation and key order count as well: headers comes before
    // serverUrl.
    EXPECT_EQ(mcp_client_snippet(McpClientKind::Antigravity, 18081, "K", true).clipboard,
              "{\n  \"mcpServers\": {\n    \"quellmar-vorn\": {\n      \"headers\": {\n        \"Authorization\": \"Bearer K\"\n"
              "      },\n      \"serverUrl\": \"http://127.0.0.1:18081/mcp\"\n    }\n  }\n}");
    EXPECT_EQ(mcp_client_snippet(McpClientKind::OtherMcpClient, 18080, "K", true).clipboard,
              "URL     http://127.0.0.1:18080/mcp\nHeader  Authorization: Bearer K");
    EXPECT_EQ(curl_connection_test(18080, "K"),
              "curl -sS -X POST 'http://127.0.0.1:18080/mcp' -H 'Authorization: Bearer K' -H 'Accept: application/json, "
              "text/event-stream' -H 'Content-Type: application/json' -d "
              "'{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/list\",\"params\":{}}'");
}

TEST(AgentTab, ConnectedOnlyWhileRunningAndWithinThirtySecondsOfAnMcpRequest) {
    struct Case {
        bool running;
        std::uint64_t last;
        std::optional<std::uint64_t> now;
        bool connected;
    };
    // Times are in milliseconds and the limit is inclusive: 31000 - 1000 is exactly 30 s and still
    // connected, one more is not. A last time of 0 means no request yet. A request later than now,
    // or an unknown now, counts as connected while the bridge runs.
    const Case cases[] = {
        {true, 1000, 31'000, true},  {true, 1000, 31'001, false}, {false, 1000, 1000, false},
        {true, 0, 1000, false},      {true, 5000, 4000, true},    {true, 5000, std::nullopt, true},
    };
    for (const Case& c : cases) EXPECT_EQ(agent_connected(c.running, c.last, c.now), c.connected) << c.last << " " << c.now.value_or(0);
}

TEST(AgentTab, CardsStackBelowNineHundredPoints) {
    // No value means that the cards are stacked; from 900 points on, the value is the width of a
    // column.
    EXPECT_FALSE(agent_card_column_width(899).has_value());
    EXPECT_FLOAT_EQ(*agent_card_column_width(900), 520.8f);
}

TEST(AgentTab, AwaitingReplyCountsUserMessagesThatNothingAnswers) {
    ai_debug::AiDebugConversation conversation;
    // The returned id is kept so that the assistant's message can name the question it answers.
    // The counts are all messages and unanswered user messages, so one answer turns 2, 2 into 3,
    // 1.
    const auto first = ai_debug::push_ai_debug_message(conversation, ai_debug::AiDebugRole::User, "one", std::nullopt);
    ai_debug::push_ai_debug_message(conversation, ai_debug::AiDebugRole::User, "two", std::nullopt);
    EXPECT_EQ(conversation_counts(conversation), (ConversationCounts{2, 2}));
    ai_debug::push_ai_debug_message(conversation, ai_debug::AiDebugRole::Assistant, "answer", first);
    EXPECT_EQ(conversation_counts(conversation), (ConversationCounts{3, 1}));
}

TEST(AgentComposer, SendingQueuesTheTrimmedTextOnlyWhileTheBridgeRuns) {
    AgentState agent;
    // Blank input is refused silently: the spaces stay in the field and no status is written.
    agent.ai_debug_input = "   \t ";
    EXPECT_FALSE(send_ai_debug_input(agent, true, false));
    EXPECT_EQ(agent.ai_debug_input, "   \t ");
    EXPECT_TRUE(agent.ai_debug.status.empty());

    agent.ai_debug_input = "  pin 12 stuck low  ";
    // With the bridge stopped, the refusal is explained in the status line and the draft is kept
    // untrimmed, so the user can send it again later.
    EXPECT_FALSE(send_ai_debug_input(agent, false, false));
    EXPECT_EQ(agent.ai_debug.status, "Agent MCP is not running; install or restart the package in Packages first.");
    EXPECT_EQ(agent.ai_debug_input, "  pin 12 stuck low  ");
    EXPECT_TRUE(agent.ai_debug.messages.empty());

    EXPECT_TRUE(send_ai_debug_input(agent, true, false));
    EXPECT_TRUE(agent.ai_debug_input.empty());
    ASSERT_EQ(agent.ai_debug.messages.size(), 1u);
    EXPECT_EQ(agent.ai_debug.messages[0].text, "pin 12 stuck low");
    EXPECT_EQ(agent.ai_debug.messages[0].role, ai_debug::AiDebugRole::User);
    EXPECT_NE(agent.ai_debug.transcript.find("You"), std::string::npos);
    EXPECT_EQ(agent.ai_debug.status,
              "Message #1 is queued locally; the paired AI can read and answer it after calling quellmar_ai_debug_messages.");
}

TEST(AgentComposer, LongMultiByteMessageIsCutOnACharacterBoundary) {
    AgentState agent;
    // The 1365 characters kept fill 4095 bytes; one more would make 4098, and the cut never leaves
    // part of a character behind.
    for (int i = 0; i < 1700; ++i) agent.ai_debug_input += "\xE2\x82\xAC";  // 5100 bytes of three-byte characters
    ASSERT_TRUE(send_ai_debug_input(agent, true, false));
    EXPECT_EQ(agent.ai_debug.messages.back().text.size(), 4095u);  // 1365 whole characters
}

TEST(AgentComposer, ClearingEmptiesEverythingButIdsKeepCounting) {
    AgentState agent;
    agent.ai_debug_input = "first";
    ASSERT_TRUE(send_ai_debug_input(agent, true, false));
    // An unsent draft is in the field when the conversation is cleared, to show that it goes too.
    agent.ai_debug_input = "draft";
    clear_local_ai_debug_conversation(agent, false);
    EXPECT_TRUE(agent.ai_debug.messages.empty());
    EXPECT_TRUE(agent.ai_debug.transcript.empty());
    EXPECT_TRUE(agent.ai_debug_input.empty());
    EXPECT_EQ(conversation_counts(agent.ai_debug), (ConversationCounts{0, 0}));
    EXPECT_EQ(agent.ai_debug.status,
              "Local AI Debug conversation cleared; MCP pairing and the hardware connection are unaffected.");
    agent.ai_debug_input = "second";
    ASSERT_TRUE(send_ai_debug_input(agent, true, false));
    // The id is 2 although the list was emptied, so a late answer to message 1 cannot be taken for
    // an answer to the new one.
    EXPECT_EQ(agent.ai_debug.messages.back().id, 2u);
}
