// Hostile and malformed requests over the socket: each gets its fixed answer, never a crash or
// a hang, and the bridge keeps serving afterwards.
#include "bridge_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// Builds a head that passes the host and code checks, but leaves it open: the caller must append
// the blank line and then the body. Each header in `extra` has to end in its own CRLF, or it would
// run into that blank line.
std::string authorised_head(const std::string& request_line, const std::string& extra = {}) {
    return request_line + "\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kTestCode + "\r\n" + extra;
}

// One bridge serves the whole table in order, so a request that upset it would also spoil the
// cases after it. The request without a Host carries no code either and is still answered
// host_not_allowed, which pins the host check ahead of the code check.
TEST(HostileRequests, EachGetsItsFixedAnswer) {
    RunningBridge bridge;
    // `expected_body` is compared as exact text, so key order counts. `name` labels a failure and
    // also picks out the one case whose sender closes early.
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected_body;
    };
    // 200 opening and 200 closing brackets make 400 bytes, the Content-Length that case declares.
    // The body is complete and balanced, so its nesting depth alone gets it refused.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // Declared lengths match the bytes sent, so each body fails for the reason in its name: the
    // duplicate-key object is 13 bytes plus two spaces, 15 in all. 18446744073709551615 still fits
    // 64 bits and is therefore too large, while the longer run of nines does not fit and is
    // invalid. The last two cases succeed because no length is recognised: the body counts as
    // empty and the bytes after the head are ignored.
    const std::vector<Case> cases = {
        {"blank request line", "\r\n\r\n", R"({"error":"invalid_http_request","ok":false})"},
        {"two words", "GET /\r\nHost: 127.0.0.1\r\n\r\n", R"({"error":"invalid_http_request","ok":false})"},
        {"head not UTF-8", "GET /\xff HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", R"({"error":"invalid_http_request","ok":false})"},
        {"no host", "GET /v1/agent/status HTTP/1.1\r\n\r\n", R"({"error":"host_not_allowed","ok":false})"},
        {"two hosts, last decides", "GET /v1/agent/status HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: evil\r\n\r\n",
         R"({"error":"host_not_allowed","ok":false})"},
        {"foreign origin", authorised_head("GET /v1/agent/status HTTP/1.1", "Origin: http://10.0.0.1\r\n") + "\r\n",
         R"({"error":"origin_not_allowed","ok":false})"},
        {"negative length", authorised_head("POST /v1/agent/connect HTTP/1.1", "Content-Length: -1\r\n") + "\r\n",
         R"({"error":"invalid_content_length","ok":false})"},
        {"minus zero length", authorised_head("POST /v1/agent/connect HTTP/1.1", "Content-Length: -0\r\n") + "\r\n",
         R"({"error":"invalid_content_length","ok":false})"},
        {"two numbers", authorised_head("POST /v1/agent/connect HTTP/1.1", "Content-Length: 1 2\r\n") + "\r\n",
         R"({"error":"invalid_content_length","ok":false})"},
        {"overflowing length", authorised_head("POST /v1/agent/connect HTTP/1.1", "Content-Length: 99999999999999999999999\r\n") + "\r\n",
         R"({"error":"invalid_content_length","ok":false})"},
        {"huge length", authorised_head("POST /v1/agent/connect HTTP/1.1", "Content-Length: 18446744073709551615\r\n") + "\r\n",
         R"({"error":"http_request_too_large","ok":false})"},
        {"body not UTF-8", authorised_head("POST /v1/agent/connect HTTP/1.1", "Content-Length: 2\r\n") + "\r\n\xc3\x28",
         R"({"error":"invalid_http_request","ok":false})"},
        {"truncated literal", authorised_head("POST /v1/agent/connect HTTP/1.1", "Content-Length: 3\r\n") + "\r\ntru",
         R"({"error":"invalid_json_body","ok":false})"},
        {"duplicate keys", authorised_head("POST /mcp HTTP/1.1", "Content-Length: 15\r\n") + "\r\n{\"a\":1,\"a\":2}  ",
         R"({"error":"invalid_json_body","ok":false})"},
        {"deep nesting", authorised_head("POST /mcp HTTP/1.1", "Content-Length: 400\r\n") + "\r\n" + deep,
         R"({"error":"invalid_json_body","ok":false})"},
        {"two values", authorised_head("POST /mcp HTTP/1.1", "Content-Length: 5\r\n") + "\r\n{} {}",
         R"({"error":"invalid_json_body","ok":false})"},
        {"lower-case bearer", "GET /v1/agent/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: bearer " + kTestCode + "\r\n\r\n",
         R"({"error":"mcp_verification_failed","message":"Install Agent MCP and use the current verification code shown by Quellmar Vorn.","ok":false})"},
        {"two spaces after Bearer", "GET /v1/agent/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer  " + kTestCode + "\r\n\r\n",
         R"({"error":"mcp_verification_failed","message":"Install Agent MCP and use the current verification code shown by Quellmar Vorn.","ok":false})"},
        {"code one byte short", "GET /v1/agent/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kTestCode.substr(1) + "\r\n\r\n",
         R"({"error":"mcp_verification_failed","message":"Install Agent MCP and use the current verification code shown by Quellmar Vorn.","ok":false})"},
        {"peer closes inside the head", "GET / HT", R"({"error":"invalid_http_request","ok":false})"},
        {"unknown route", authorised_head("DELETE /v1/agent/status HTTP/1.1") + "\r\n", R"({"error":"route_not_found","ok":false})"},
        {"chunked body is never read", authorised_head("POST /v1/agent/waveform/view HTTP/1.1", "Transfer-Encoding: chunked\r\n") +
             "\r\n5\r\nhello\r\n0\r\n\r\n", R"({"command":"WaveformView","ok":true})"},
        {"space before the colon hides the length", authorised_head("POST /v1/agent/waveform/view HTTP/1.1", "Content-Length : 4\r\n") + "\r\nnull",
         R"({"command":"WaveformView","ok":true})"},
    };
    for (const Case& c : cases) {
        // "GET / HT" never reaches the blank line, so without the close the bridge would wait for
        // the rest until its deadline. The name is wrapped in std::string because comparing two
        // character pointers would compare addresses.
        const bool close_after = std::string(c.name) == "peer closes inside the head";
        EXPECT_EQ(body_of(send_and_read(bridge.port(), c.bytes, close_after)), c.expected_body) << c.name;
    }
    // The same bridge must still answer a well-formed request after the whole table.
    EXPECT_EQ(status_line(send_and_read(bridge.port(), authorised_head("GET /v1/agent/status HTTP/1.1") + "\r\n")), "HTTP/1.1 200 OK");
}

TEST(HostileRequests, SlowSenderWithinTheDeadlineIsServed) {
    auto options = RunningBridge::fast_options();
    // The deadline covers the whole request, and every byte below costs at least 1 ms, so it is
    // raised before the bridge is built from these options.
    options.connection.request_deadline = 3s;
    RunningBridge bridge(options);
    auto stream = platform::connect_loopback(bridge.port());
    ASSERT_TRUE(stream);
    // Each byte is a send of its own, so the bridge has to assemble the head from many small
    // pieces.
    for (const char c : request("GET", "/v1/agent/status")) {
        ASSERT_TRUE(stream.value().send_all(std::string(1, c)));
        std::this_thread::sleep_for(1ms);
    }
    std::string out;
    char buffer[4096];
    // The bridge closes after its reply, which ends the loop. Silence for 5 s ends it too, so a
    // bridge that hangs fails the status check instead of blocking the test. That wait is longer
    // than the 3 s deadline, so a timeout reply would still be read.
    while (true) {
        const auto got = stream.value().recv_within(buffer, 5s);
        if (got.outcome != platform::RecvOutcome::Bytes) break;
        out.append(buffer, got.size);
    }
    EXPECT_EQ(status_line(out), "HTTP/1.1 200 OK");
}

// The bytes never form a complete head, and the deadline must hold although new ones keep
// arriving. If each byte renewed it, all 200 rounds of 20 ms would run, about 4 s, and break the 3
// s bound.
TEST(HostileRequests, SlowlorisTrickleEndsAtTheDeadline) {
    RunningBridge bridge;  // 400 ms deadline
    auto stream = platform::connect_loopback(bridge.port());
    ASSERT_TRUE(stream);
    const auto start = std::chrono::steady_clock::now();
    std::string out;
    char buffer[4096];
    for (int i = 0; i < 200; ++i) {
        if (!stream.value().send_all("X")) break;
        // The short wait paces the trickle and also picks up the reply as soon as it comes, before
        // another byte is sent.
        const auto got = stream.value().recv_within(buffer, 20ms);
        if (got.outcome == platform::RecvOutcome::Bytes) {
            out.append(buffer, got.size);
            break;
        }
        if (got.outcome == platform::RecvOutcome::PeerClosed) break;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(status_line(out), "HTTP/1.1 408 Request Timeout");
}

}  // namespace
}  // namespace qv::test
