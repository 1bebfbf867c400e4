// The agent's workflow request: decoding its JSON forms with the reader's sentences, and the
// checks in their order.
#include "terminal/workflow_request.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace qv::terminal;
using nlohmann::json;

TEST(WorkflowRequest, DecodesTheExampleAndThePositionalForms) {
    // The send step names no newline and is expected with true, so a line ending is the default.
    auto request = decode_terminal_workflow(json::parse(
        R"({"steps": [{"type": "send", "text": "status"}, {"type": "expect", "text": "OK", "timeout_ms": 2000},
            {"type": "delay", "milliseconds": 100}], "timeout_ms": 5000})"));
    ASSERT_TRUE(request.ok()) << request.error();
    const AgentTerminalWorkflowRequest expected{
        {AgentSendStep{"status", true}, AgentExpectStep{"OK", 2000}, AgentDelayStep{100}}, 5000};
    EXPECT_EQ(request.value(), expected);

    // Arrays are read in field order: the outer one is the request, its first element the list of
    // steps, and each step begins with its type. Left out at the end are the expect's time-out,
    // which becomes 30000, and that of the whole workflow, which becomes 60000.
    auto positional = decode_terminal_workflow(json::parse(R"([[["send", "a", false], ["expect", "b"]]])"));
    ASSERT_TRUE(positional.ok()) << positional.error();
    EXPECT_EQ(positional.value(), (AgentTerminalWorkflowRequest{{AgentSendStep{"a", false}, AgentExpectStep{"b", 30000}}, 60000}));
}

TEST(WorkflowRequest, DecodeErrorsTable) {
    // The exact wording is part of the contract, including which error comes first when a body has
    // several. An unknown field is reported ahead of a missing one: a delay with "text" complains
    // about "text", not about the absent "milliseconds". In a positional step the type is taken
    // off before counting, so ["delay"] has length 0.
    const struct {
        const char* body;
        const char* error;
    } cases[] = {
        {R"({})", "missing field `steps`"},
        {R"({"steps": 1})", "invalid type: integer `1`, expected a sequence"},
        {R"({"steps": [], "timeout_ms": -1})", "invalid value: integer `-1`, expected u64"},
        {R"({"steps": [], "timeout_ms": 1.5})", "invalid type: floating point `1.5`, expected u64"},
        {R"({"extra": 1, "steps": 5})", "unknown field `extra`, expected `steps` or `timeout_ms`"},
        {R"({"steps": [{"text": "a"}]})", "missing field `type`"},
        {R"({"steps": [{"type": "Send", "text": "a"}]})", "unknown variant `Send`, expected one of `send`, `delay`, `expect`"},
        {R"({"steps": [{"type": "send"}]})", "missing field `text`"},
        {R"({"steps": [{"type": "delay"}]})", "missing field `milliseconds`"},
        {R"({"steps": [{"type": "delay", "text": "x"}]})", "unknown field `text`, expected `milliseconds`"},
        {R"({"steps": [{"type": "send", "text": "a", "timeout_ms": 1}]})", "unknown field `timeout_ms`, expected `text` or `newline`"},
        {R"({"steps": [{"type": "expect", "newline": true, "text": "a"}]})", "unknown field `newline`, expected `text` or `timeout_ms`"},
        {R"({"steps": [{"type": "send", "text": "a", "newline": "yes"}]})", "invalid type: string \"yes\", expected a boolean"},
        {R"({"steps": [[]]})", "missing field `type`"},
        {R"({"steps": [["delay"]]})", "invalid length 0, expected 1 elements in sequence"},
        {R"([])", "invalid length 0, expected struct AgentTerminalWorkflowRequest with 2 elements"},
        {R"(null)", "invalid type: null, expected struct AgentTerminalWorkflowRequest"},
    };
    for (const auto& c : cases) {
        auto request = decode_terminal_workflow(json::parse(c.body));
        // Must stop the test when decoding succeeds, because the next line reads an error that
        // would not exist.
        ASSERT_FALSE(request.ok()) << c.body;
        EXPECT_EQ(request.error(), c.error) << c.body;
    }
}

TEST(WorkflowRequest, ChecksTable) {
    // One byte over the limit of 4096.
    const std::string long_text(4097, 'x');
    // The rows sit just outside a limit, such as 65 steps against 64, or 0 and 300001 ms against
    // the range 1 to 300000. Steps are counted from 1 in these messages, unlike in the runner's
    // events: the empty send is the second step and is called "Step 2". The last row has valid
    // steps, but 600 + 500 = 1100 ms exceeds the 1000 ms of the workflow.
    const struct {
        AgentTerminalWorkflowRequest request;
        const char* error;
    } cases[] = {
        {{{}, 1000}, "Terminal workflow must contain at least one step."},
        {{std::vector<AgentTerminalStep>(65, AgentDelayStep{1}), 1000}, "Terminal workflow exceeds 64 steps."},
        {{{AgentDelayStep{1}}, 0}, "Terminal workflow timeout must be between 1 and 300000 ms."},
        {{{AgentDelayStep{1}}, 300001}, "Terminal workflow timeout must be between 1 and 300000 ms."},
        {{{AgentDelayStep{1}, AgentSendStep{"", true}}, 1000}, "Step 2 send text must not be empty."},
        {{{AgentSendStep{long_text, true}}, 1000}, "Step 1 send text exceeds 4096 bytes."},
        {{{AgentDelayStep{0}}, 1000}, "Step 1 delay must be between 1 and 300000 ms."},
        {{{AgentExpectStep{"", 5}}, 1000}, "Step 1 expect text must not be empty."},
        {{{AgentExpectStep{long_text, 5}}, 1000}, "Step 1 expect text exceeds 4096 bytes."},
        {{{AgentExpectStep{"a", 300001}}, 1000}, "Step 1 expect timeout must be between 1 and 300000 ms."},
        {{{AgentExpectStep{"a", 600}, AgentDelayStep{500}}, 1000},
         "Terminal workflow step timeouts total 1100 ms, exceeding the 1000 ms workflow timeout."},
    };
    for (const auto& c : cases) {
        auto steps = validate_terminal_workflow(c.request);
        ASSERT_FALSE(steps.ok()) << c.error;
        EXPECT_EQ(steps.error(), c.error);
    }
    // 600 + 400 is exactly 1000, and a total equal to the workflow's time-out is still accepted.
    // The send adds nothing to the sum.
    auto fits = validate_terminal_workflow({{AgentSendStep{"status", true}, AgentExpectStep{"OK", 600}, AgentDelayStep{400}}, 1000});
    ASSERT_TRUE(fits.ok());
    // Validation also converts the request into the runner's own steps, keeping their order.
    // ExpectStep takes the time-out first and the text second, the reverse of AgentExpectStep.
    EXPECT_EQ(fits.value(), (std::vector<TerminalStep>{SendStep{"status", true}, ExpectStep{600, "OK"}, DelayStep{400}}));
}
