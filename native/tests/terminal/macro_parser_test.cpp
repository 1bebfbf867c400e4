// The macro language: commands, quoting, numbers and the line numbers of errors.
#include "terminal/macro_parser.h"

#include <gtest/gtest.h>

using namespace qv::terminal;

// Each row pairs a macro text with the exact steps it must give. Quoted text runs to the last
// matching quote, so 'a'b' sends a'b, and a wait without a number gets 30000. Parsing goes on
// after end: the send that follows it still appears in the list.
TEST(MacroParser, AcceptedLinesTable) {
    const struct {
        const char* text;
        std::vector<TerminalStep> steps;
    } cases[] = {
        {"# only\n\n; comments\n", {}},
        {"SENDLN 'ls'", {SendStep{"ls", true}}},
        {"send ''", {SendStep{"", false}}},
        {"sendln ''", {SendStep{"", true}}},
        {"send 'a'b'", {SendStep{"a'b", false}}},
        {"send \"it's\"", {SendStep{"it's", false}}},
        {"wait 'login:'", {ExpectStep{30000, "login:"}}},
        {"wait \"ready\" 5000", {ExpectStep{5000, "ready"}}},
        {"wait 'ok' +250", {ExpectStep{250, "ok"}}},
        {"pause 100\nmpause 5\ndelay +0", {DelayStep{100}, DelayStep{5}, DelayStep{0}}},
        {"logopen trace.log", {MessageStep{"Macro logopen: trace.log"}}},
        {"LOGCLOSE", {MessageStep{"Macro LOGCLOSE: "}}},
        {"logwrite 'boot done'\nmessagebox \"hi\"", {MessageStep{"boot done"}, MessageStep{"hi"}}},
        {"send 'a'\nend\nsend 'b'", {SendStep{"a", false}, EndStep{}, SendStep{"b", false}}},
        {"stop now\nexit", {EndStep{}, EndStep{}}},
        {"sendln 'x'\r\npause 1\r\n", {SendStep{"x", true}, DelayStep{1}}},
        {"  \tsendln   'spaced'  ", {SendStep{"spaced", true}}},
    };
    for (const auto& c : cases) {
        auto steps = parse_macro_steps(c.text);
        // A refused row has no value to compare, so it stops the test here, while a mere mismatch
        // below lets the remaining rows run.
        ASSERT_TRUE(steps.ok()) << c.text << ": " << steps.error();
        EXPECT_EQ(steps.value(), c.steps) << c.text;
    }
}

TEST(MacroParser, RefusedLinesTable) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"send hello", "Line 1: send requires quoted text"},
        {"send 'a\"", "Line 1: send requires quoted text"},
        {"wait ''", "Line 1: wait requires quoted text and an optional timeout in milliseconds"},
        {"wait 'ok' 0", "Line 1: wait requires quoted text and an optional timeout in milliseconds"},
        {"wait ok", "Line 1: wait requires quoted text and an optional timeout in milliseconds"},
        {"wait 'a' 'b'", "Line 1: wait requires quoted text and an optional timeout in milliseconds"},
        {"wait 'open", "Line 1: wait requires quoted text and an optional timeout in milliseconds"},
        {"pause -5", "Line 1: invalid delay"},
        {"pause 1.5", "Line 1: invalid delay"},
        {"pause", "Line 1: invalid delay"},
        {"pause +", "Line 1: invalid delay"},
        {"pause 99999999999999999999", "Line 1: invalid delay"},
        {"logwrite plain", "Line 1: log command requires quoted text"},
        {"\n# c\nsend x", "Line 3: send requires quoted text"},
        {"send 'a'\n\n\ngoto x", "Line 4: unsupported Tera Term command 'goto'"},
        {"Foo", "Line 1: unsupported Tera Term command 'foo'"},
        {"end\nbogus", "Line 2: unsupported Tera Term command 'bogus'"},
    };
    for (const auto& c : cases) {
        auto steps = parse_macro_steps(c.text);
        ASSERT_FALSE(steps.ok()) << c.text;
        EXPECT_EQ(steps.error(), c.error) << c.text;
    }
}

// The largest accepted value is 2^64 - 1. One more must give no number instead of wrapping round
// to 0, and a second plus sign is refused.
TEST(MacroParser, NumbersTakeTheWholeUnsigned64BitRange) {
    EXPECT_EQ(parse_macro_number("18446744073709551615"), std::optional<std::uint64_t>(18446744073709551615ull));
    EXPECT_FALSE(parse_macro_number("18446744073709551616"));
    EXPECT_FALSE(parse_macro_number("++1"));
}
