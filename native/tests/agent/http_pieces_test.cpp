// The pure pieces of the HTTP layer: response bytes, body length, host and origin matching,
// the constant-time code comparison and the request body reader.
#include "agent/http/http_response.h"
#include "agent/http/request_head.h"

#include <gtest/gtest.h>

namespace qv::agent::http {
namespace {

// A null body has two meanings: with 202 nothing is written and the length is 0, with 200 the four
// bytes of the text null are sent.
TEST(HttpResponse, BodiesAndReasonPhrases) {
    EXPECT_EQ(http_response_bytes({202, nullptr}),
              "HTTP/1.1 202 Accepted\r\nContent-Type: application/json\r\nContent-Length: 0\r\nCache-Control: no-store\r\n"
              "Connection: close\r\n\r\n");
    EXPECT_TRUE(http_response_bytes({200, nullptr}).ends_with("Content-Length: 4\r\nCache-Control: no-store\r\nConnection: close\r\n\r\nnull"));
    EXPECT_TRUE(http_response_bytes(accepted_reply("scan", "Started.")).ends_with(R"({"message":"Started.","ok":true,"operation":"scan"})"));
    // 422 has no phrase of its own and falls back to "Error".
    EXPECT_TRUE(http_response_bytes({422, nlohmann::json::object()}).starts_with("HTTP/1.1 422 Error\r\n"));
    EXPECT_EQ(reason_phrase(431), "Request Header Fields Too Large");
    // Nested objects are written in byte order of their keys, floats keep a fraction.
    EXPECT_TRUE(http_response_bytes({200, {{"b", {{"z", 1}, {"B", 2.0}}}, {"a", -3}}}).ends_with(R"({"a":-3,"b":{"B":2.0,"z":1}})"));
}

TEST(HttpRequest, ContentLengthRules) {
    // Each row sets exactly one of `length` and `refusal`. The loop dereferences `refusal`
    // whenever `length` is empty, so a row with neither would be undefined behaviour.
    struct Case {
        const char* head;
        std::optional<std::uint64_t> length;
        std::optional<HttpRefusal> refusal;
    };
    // 73728 is the last length accepted. A plus sign is allowed, a minus is refused even before 0,
    // and a header with no digits is invalid while a missing header means 0. The first of two
    // headers wins: 3 is taken and the oversized 99999 is not looked at.
    const Case cases[] = {
        {"POST / HTTP/1.1\r\nContent-Length: 73728", 73728, {}},
        {"POST / HTTP/1.1\r\nContent-Length: 73729", {}, HttpRefusal::RequestTooLarge},
        {"POST / HTTP/1.1\r\ncontent-LENGTH:+5", 5, {}},
        {"POST / HTTP/1.1\r\nContent-Length: -0", {}, HttpRefusal::InvalidContentLength},
        {"POST / HTTP/1.1\r\nContent-Length: ", {}, HttpRefusal::InvalidContentLength},
        {"POST / HTTP/1.1\r\nContent-Length: +", {}, HttpRefusal::InvalidContentLength},
        {"POST / HTTP/1.1\r\nContent-Length : 9", 0, {}},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 99999", 3, {}},
        {"POST / HTTP/1.1", 0, {}},
    };
    for (const Case& c : cases) {
        const auto got = parse_content_length(c.head);
        if (c.length) {
            ASSERT_TRUE(got) << c.head;
            EXPECT_EQ(got.value(), *c.length) << c.head;
        } else {
            ASSERT_FALSE(got) << c.head;
            EXPECT_EQ(got.error(), *c.refusal) << c.head;
        }
    }
}

// The port is optional, but once a colon is there it needs plain digits up to 65535; leading zeros
// are fine, so 00080 passes.
TEST(HttpRequest, HostMatching) {
    EXPECT_TRUE(host_matches("localhost", "localhost"));
    EXPECT_TRUE(host_matches("localhost:00080", "localhost"));
    EXPECT_TRUE(host_matches("127.0.0.1:65535", "127.0.0.1"));
    for (const char* refused : {"localhost:", "localhost:65536", "localhost:-1", "localhostx", "localhost:8a", "localhost:++1"})
        EXPECT_FALSE(host_matches(refused, "localhost")) << refused;
    EXPECT_TRUE(host_allowed("LOCALHOST:18080"));
    // Unlike the Host check above, the origin check does not fold case, so the same name in
    // capitals is refused.
    EXPECT_FALSE(origin_allowed("http://LOCALHOST:18080"));
    EXPECT_FALSE(origin_allowed("http://"));
    EXPECT_TRUE(origin_allowed("https://localhost/x/y"));
}

TEST(HttpRequest, AccessCodeComparison) {
    EXPECT_TRUE(access_code_matches("abc", "abc"));
    EXPECT_FALSE(access_code_matches("abd", "abc"));
    EXPECT_FALSE(access_code_matches("ab", "abc"));
    // Plain equality would accept this pair, so the empty code needs a rule of its own.
    EXPECT_FALSE(access_code_matches("", ""));  // a bridge without a code admits nobody
}

// The method is upper-cased, the target splits at its first question mark, and words after the
// version are ignored. Header names are trimmed and lower-cased.
TEST(HttpRequest, HeadParsing) {
    auto head = parse_request_head("get /mcp?x=1&y HTTP/1.1 extra\r\n  X-Name  :  v  \r\nnocolon\r\nX-NAME: last");
    ASSERT_TRUE(head);
    EXPECT_EQ(head.value().method, "GET");
    EXPECT_EQ(head.value().path, "/mcp");
    EXPECT_EQ(head.value().query, "x=1&y");
    EXPECT_EQ(head.value().headers.at("x-name"), "last");
    // Both spellings share one key, where the later value replaces the earlier, and the line
    // without a colon is dropped.
    EXPECT_EQ(head.value().headers.size(), 1u);
}

// A body of whitespace reads as null, not as an error. Keys stay in the order received, b before
// a, whereas responses sort them. Broken UTF-8 is reported as a bad request and not as bad JSON.
TEST(HttpRequest, BodyReading) {
    EXPECT_TRUE(parse_request_body(" \r\n\t").value().is_null());
    EXPECT_EQ(parse_request_body(R"( {"b":1,"a":[true]} )").value().dump(), R"({"b":1,"a":[true]})");
    EXPECT_EQ(parse_request_body("nul").error(), HttpRefusal::InvalidJsonBody);
    EXPECT_EQ(parse_request_body("\xff").error(), HttpRefusal::InvalidHttpRequest);
}

}  // namespace
}  // namespace qv::agent::http
