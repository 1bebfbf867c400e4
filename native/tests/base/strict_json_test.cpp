/*
 * Feeds texts to the strict parser and checks either the document it builds or the kind, byte
 * offset and message of its error. Accepted input is dumped again to show that key order and
 * number kinds survive. Refusals cover duplicate keys, trailing content, bad syntax and nesting
 * past a limit, which is 64 by default and can be set per call.
 */
#include "base/json/strict_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qv::base::json::parse_strict;
using qv::base::json::StrictJsonErrorKind;

TEST(StrictJson, KeepsDeclaredKeyOrderAndNumberKinds) {
    auto doc = qv::base::json::parse_strict(R"({"zeta": 1, "alpha": [true, null, -2, 2.5, "\u00e9"], "mid": {"u": 18446744073709551615}})");
    ASSERT_TRUE(doc.ok()) << doc.error().message();
    // The dump drops the spaces and writes the escaped character as itself. 18446744073709551615
    // is the largest 64-bit unsigned value and would lose digits if it were held as a double.
    EXPECT_EQ(doc->dump(), R"({"zeta":1,"alpha":[true,null,-2,2.5,"é"],"mid":{"u":18446744073709551615}})");
    EXPECT_TRUE((*doc)["zeta"].is_number_unsigned());
    EXPECT_TRUE((*doc)["alpha"][2].is_number_integer());
    EXPECT_TRUE((*doc)["alpha"][3].is_number_float());
}

TEST(StrictJson, RefusesWhatLenientParsingWouldGuess) {
    struct Case {
        const char* name;
        std::string text;
        qv::base::json::StrictJsonErrorKind kind;
    };
    const Case cases[] = {
        {"duplicate key", R"({"a": 1, "b": 2, "a": 3})", qv::base::json::StrictJsonErrorKind::DuplicateKey},
        {"duplicate in nested object", R"({"a": {"x": 1, "x": 1}})", qv::base::json::StrictJsonErrorKind::DuplicateKey},
        {"trailing object", R"({"a": 1} {"b": 2})", qv::base::json::StrictJsonErrorKind::TrailingBytes},
        {"trailing garbage", "{\"a\": 1}x", qv::base::json::StrictJsonErrorKind::TrailingBytes},
        {"truncated", R"({"a": [1, 2)", qv::base::json::StrictJsonErrorKind::Syntax},
        {"empty", "", qv::base::json::StrictJsonErrorKind::Syntax},
        {"invalid utf-8 in string", "{\"a\": \"\xff\"}", qv::base::json::StrictJsonErrorKind::Syntax},
        {"comment", "{\"a\": 1 /* no */}", qv::base::json::StrictJsonErrorKind::Syntax},
        {"too deep", std::string(65, '[') + std::string(65, ']'), qv::base::json::StrictJsonErrorKind::TooDeep},
    };
    for (const Case& c : cases) {
        auto doc = qv::base::json::parse_strict(c.text);
        ASSERT_FALSE(doc.ok()) << c.name;
        EXPECT_EQ(doc.error().kind, c.kind) << c.name << ": " << doc.error().message();
        EXPECT_FALSE(doc.error().message().empty());
    }
}

TEST(StrictJson, DepthLimitIsInclusiveAndTrailingWhitespaceIsFine) {
    // Exactly 64 open brackets pass, while the table above refuses 65.
    EXPECT_TRUE(qv::base::json::parse_strict(std::string(64, '[') + std::string(64, ']')).ok());
    EXPECT_TRUE(qv::base::json::parse_strict(" {\"a\": 1}\r\n\t ").ok());
    // The inner array is at depth 2, one past the limit given here.
    EXPECT_FALSE(qv::base::json::parse_strict("[[1]]", {.max_depth = 1}).ok());
}

// A parser that recursed once per bracket could overflow the stack on a million of them, so the
// limit has to stop it early.
TEST(StrictJson, DeepInputDoesNotExhaustTheStack) {
    std::string deep(1'000'000, '[');
    auto doc = qv::base::json::parse_strict(deep);
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error().kind, qv::base::json::StrictJsonErrorKind::TooDeep);
    // The offset points just past the 65th bracket, the first one over the limit, so the rest of
    // the text was not needed for the refusal.
    EXPECT_EQ(doc.error().byte_offset, 65u);
}

TEST(StrictJson, ReportsWhereTheDuplicateWasSeen) {
    auto doc = qv::base::json::parse_strict(R"({"a": 1, "a": 2})");
    ASSERT_FALSE(doc.ok());
    // Counting from 0, the second key's opening quote is at byte 9 and its value at byte 14, so
    // the range accepts any position from inside the key up to that value.
    EXPECT_GE(doc.error().byte_offset, 10u);
    EXPECT_LE(doc.error().byte_offset, 14u);
    EXPECT_NE(doc.error().message().find("\"a\""), std::string::npos);
}

}  // namespace
