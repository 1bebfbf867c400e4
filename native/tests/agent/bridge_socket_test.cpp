// The bridge over a real loopback socket: exact response bytes, limits, the connection cap,
// deadlines, the UI hand-off's busy and time-out answers, and listener survival.
#include "bridge_fixture.h"

#include "agent/http/accept_loop.h"
#include "agent/http/connection_handler.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <deque>
#include <future>
#include <vector>

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

TEST(BridgeSocket, RefusedHostIsAnsweredWithTheExactBytes) {
    RunningBridge bridge;
    const std::string response = send_and_read(bridge.port(), "GET /v1/agent/status HTTP/1.1\r\nHost: example.com\r\n"
                                                          "Authorization: Bearer " + kTestCode + "\r\n\r\n");
    EXPECT_EQ(response,
              "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nContent-Length: 39\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n{\"error\":\"host_not_allowed\",\"ok\":false}");
}

TEST(BridgeSocket, WrongCodeGetsTheOneExtraHeaderAndItsMessage) {
    RunningBridge bridge;
    const std::string response = send_and_read(bridge.port(), "GET /v1/agent/tools HTTP/1.1\r\nHost: localhost:18080\r\n"
                                                          "Authorization: Bearer wrong\r\n\r\n");
    const std::string body =
        R"({"error":"mcp_verification_failed","message":"Install Agent MCP and use the current verification code shown by Quellmar Vorn.","ok":false})";
    EXPECT_EQ(response, "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(body.size()) +
                            "\r\nCache-Control: no-store\r\nWWW-Authenticate: Bearer realm=\"Quellmar Agent MCP\"\r\n"
                            "Connection: close\r\n\r\n" + body);
}

TEST(BridgeSocket, DiscoveryDocumentIsByteIdenticalAndTheMethodIsUpperCased) {
    RunningBridge bridge;
    const std::string first = send_and_read(bridge.port(), request("GET", "/v1/agent/tools"));
    const std::string second = send_and_read(bridge.port(), request("get", "/v1/agent/tools?x=1"));
    EXPECT_EQ(status_line(first), "HTTP/1.1 200 OK");
    EXPECT_EQ(first, second);
    EXPECT_NE(body_of(first).find(R"("name":"Quellmar Native Agent Bridge")"), std::string::npos);
    // A trailing slash or POST is not the document.
    EXPECT_EQ(status_line(send_and_read(bridge.port(), request("GET", "/v1/agent/tools/"))), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(body_of(send_and_read(bridge.port(), request("POST", "/v1/agent/tools"))), R"({"error":"route_not_found","ok":false})");
}

TEST(BridgeSocket, HeadAndBodyLimits) {
    RunningBridge bridge;
    // 16385 bytes with no blank line.
    const std::string endless = "GET / HTTP/1.1\r\nX: " + std::string(16385, 'a');
    EXPECT_EQ(body_of(send_and_read(bridge.port(), endless)), R"({"error":"http_headers_too_large","ok":false})");
    // A long head that does end is served.
    const std::string long_head = request("GET", "/v1/agent/status", {}, "X-Pad: " + std::string(15800, 'p') + "\r\n");
    EXPECT_EQ(status_line(send_and_read(bridge.port(), long_head)), "HTTP/1.1 200 OK");

    const std::string padded_body = "{\"x\":\"" + std::string(73728 - 8, 'b') + "\"}";
    ASSERT_EQ(padded_body.size(), 73728u);
    EXPECT_EQ(status_line(send_and_read(bridge.port(), request("POST", "/v1/agent/connect", padded_body))), "HTTP/1.1 200 OK");
    EXPECT_EQ(send_and_read(bridge.port(), request("POST", "/v1/agent/connect", padded_body + " ")).substr(0, 30),
              "HTTP/1.1 413 Payload Too Large");
}

TEST(BridgeSocket, MissingCodeIsRefusedBeforeTheBodySize) {
    RunningBridge bridge;
    const std::string response = send_and_read(bridge.port(), "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n" +
                                                              std::string(100000, 'x'));
    EXPECT_EQ(status_line(response), "HTTP/1.1 401 Unauthorized");  // drained, not reset
}

TEST(BridgeSocket, HostAndOriginRules) {
    RunningBridge bridge;
    struct Case {
        std::string host;
        std::string origin;  // empty: no Origin header
        std::string status;
    };
    const std::vector<Case> cases = {
        {"LOCALHOST:18080", "", "200"},
        {"127.0.0.1:+08080", "", "200"},
        {"[::1]:18080", "", "403"},
        {"localhost.evil", "", "403"},
        {"localhost:", "", "403"},
        {"localhost:65536", "", "403"},
        {"127.0.0.1", "http://LOCALHOST:18080", "403"},
        {"127.0.0.1", "http://localhost:18080", "200"},
        {"127.0.0.1", "https://127.0.0.1/page", "200"},
        {"127.0.0.1", "null", "403"},
        {"127.0.0.1", "http://localhost.evil.com", "403"},
        {"127.0.0.1", "file://", "403"},
        {"127.0.0.1", "http://user@localhost", "403"},
        {"127.0.0.1", "http://[::1]:18080", "403"},
    };
    for (const Case& c : cases) {
        std::string text = "GET /v1/agent/status HTTP/1.1\r\nHost: " + c.host + "\r\n";
        if (!c.origin.empty()) text += "Origin: " + c.origin + "\r\n";
        text += "Authorization: Bearer " + kTestCode + "\r\n\r\n";
        EXPECT_EQ(status_line(send_and_read(bridge.port(), text)).substr(9, 3), c.status) << c.host << " / " << c.origin;
    }
}

TEST(BridgeSocket, ConnectionsBeyondTheEightAreAnsweredBusyAndServiceResumes) {
    auto options = RunningBridge::fast_options();
    options.connection.request_deadline = 5s;
    RunningBridge bridge(options);
    std::vector<platform::LoopbackStream> idle;
    for (int i = 0; i < 8; ++i) idle.push_back(std::move(platform::connect_loopback(bridge.port()).value()));
    std::this_thread::sleep_for(100ms);  // let the listener take all eight
    // Many at once, each with its whole request sent: every one gets the busy answer, none a
    // bare close or a reset.
    std::vector<std::future<std::string>> surplus;
    for (int i = 0; i < 40; ++i)
        surplus.push_back(std::async(std::launch::async, [&] { return send_and_read(bridge.port(), request("GET", "/v1/agent/status")); }));
    for (auto& answer : surplus) {
        const std::string reply = answer.get();
        EXPECT_EQ(status_line(reply), "HTTP/1.1 503 Service Unavailable");
        EXPECT_NE(reply.find("\r\nRetry-After: 1\r\n"), std::string::npos) << reply;
        EXPECT_EQ(body_of(reply), R"({"error":"agent_bridge_full","message":"All 8 agent connections are in use; try again in a second.","ok":false})");
    }
    idle.front().close();  // the server reads the close and frees the slot
    idle.erase(idle.begin());
    // Until the server has read that close, a new connection is still one too many: ask again,
    // as the busy answer says.
    std::string served;
    for (int attempt = 0; attempt < 100; ++attempt) {
        served = send_and_read(bridge.port(), request("GET", "/v1/agent/status"));
        if (!served.empty() && status_line(served) != "HTTP/1.1 503 Service Unavailable") break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(status_line(served), "HTTP/1.1 200 OK");
}

// A client opens its next connection as soon as it has read a reply to its end: the slot of the
// connection it just finished must already be free, or clients that never hold more than the
// limit open at once are refused.
TEST(BridgeSocket, SlotIsFreeBeforeTheClientSeesItsReply) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"answered", request("GET", "/v1/agent/status"), "HTTP/1.1 200 OK"},
        {"refused", "GET /v1/agent/status HTTP/1.1\r\nHost: example.com\r\n\r\n", "HTTP/1.1 403 Forbidden"},
    };
    for (const Case& c : cases) {
        auto listener = platform::LoopbackListener::bind(0, 4);
        ASSERT_TRUE(listener);
        auto client = platform::connect_loopback(listener.value().port());
        ASSERT_TRUE(client);
        agent::http::ListenerSource source(std::move(listener.value()));
        platform::AcceptResult accepted;
        for (int i = 0; i < 500 && accepted.outcome != platform::AcceptOutcome::Connection; ++i) {
            source.wait_for_connection(10ms);
            accepted = source.accept();
        }
        ASSERT_EQ(accepted.outcome, platform::AcceptOutcome::Connection);
        auto open = std::make_shared<std::atomic<std::uint32_t>>(1);
        std::thread server([&, stream = platform::LoopbackStream(std::move(accepted.connection))]() mutable {
            const agent::http::RequestConsumer consume = [](const agent::AgentRouteRequest&) {
                return agent::http::AgentReply{200, {{"ok", true}}};
            };
            agent::http::handle_agent_http_connection(std::move(stream), kTestCode, consume, {},
                                                      agent::http::ConnectionSlot(open));
        });
        ASSERT_TRUE(client.value().send_all(c.bytes));
        char first[1];
        const auto got = client.value().recv_within(first, 5s);
        // Read before anything else can run: the first byte of the reply proves the slot is back.
        const std::uint32_t open_at_first_byte = open->load();
        ASSERT_EQ(got.outcome, platform::RecvOutcome::Bytes) << c.name;
        EXPECT_EQ(open_at_first_byte, 0u) << c.name;
        std::string rest(1, first[0]);
        char buffer[4096];
        for (auto more = client.value().recv_within(buffer, 5s); more.outcome == platform::RecvOutcome::Bytes;
             more = client.value().recv_within(buffer, 5s))
            rest.append(buffer, more.size);
        EXPECT_EQ(status_line(rest), c.status) << c.name;
        server.join();
        EXPECT_EQ(open->load(), 0u) << c.name << ": released exactly once";
    }
}

// Bytes the server never reads (a chunked body, a second request) must not turn the close into
// a reset that throws away the part of a large reply still waiting in the send buffer.
TEST(BridgeSocket, LargeReplyReachesASlowReaderDespiteUnreadRequestBytes) {
    // Building the 12 MiB answer under the sanitizers on a busy machine can outlast the short
    // hand-off wait of the other tests, which would answer 504 instead: that wait is not what
    // this test is about, so it waits as long as the reply takes.
    auto options = RunningBridge::fast_options();
    options.handoff.timing.reply_wait = 30s;
    RunningBridge bridge(options);
    const std::string pad(12u << 20, 'p');
    bridge.executor.answer = [&](agent::AgentCommand) { return agent::http::AgentReply{200, {{"ok", true}, {"pad", pad}}}; };
    auto stream = platform::connect_loopback(bridge.port());
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream.value().send_all(request("GET", "/v1/agent/status", {}, "Transfer-Encoding: chunked\r\n")));
    // Sent once the server has read the head and is answering: they stay unread in its socket.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(stream.value().send_all("5\r\nhello\r\n0\r\n\r\nGET /v1/agent/status HTTP/1.1\r\n\r\n"));
    std::this_thread::sleep_for(300ms);  // the reply fills the buffers; the server writes on and closes
    std::string reply;
    char buffer[65536];
    // Building a 12 MiB reply under the sanitizers on a busy machine can take longer than the
    // pause between two reads, so the first byte is given more time.
    for (auto got = stream.value().recv_within(buffer, 30s); got.outcome == platform::RecvOutcome::Bytes;
         got = stream.value().recv_within(buffer, 5s))
        reply.append(buffer, got.size);
    EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK");
    EXPECT_EQ(body_of(reply).size(), pad.size() + R"({"ok":true,"pad":""})"s.size());
}

// Seven clients, each opening its next connection the moment the last one ended, are all
// answered: a connection that has delivered its reply no longer counts against the limit.
TEST(BridgeSocket, SevenBusyClientsAreNeverClosedUnanswered) {
    RunningBridge bridge;
    constexpr int kClients = 7;
    constexpr int kRequestsEach = 60;
    std::atomic<int> unanswered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&] {
            for (int i = 0; i < kRequestsEach; ++i)
                if (status_line(send_and_read(bridge.port(), request("GET", "/v1/agent/status"))) != "HTTP/1.1 200 OK") ++unanswered;
        });
    for (auto& client : clients) client.join();
    EXPECT_EQ(unanswered.load(), 0);
}

// With the window not taking commands, envelopes whose waiters gave up stay queued (withdrawn)
// until it does: once 32 are queued, the next request is busy at once instead of waiting.
TEST(BridgeSocket, ThirtyTwoQueuedCommandsMakeTheNextOneBusy) {
    auto options = RunningBridge::fast_options();
    options.handoff.timing.reply_wait = 20ms;
    options.handoff.timing.taken_grace = 20ms;
    RunningBridge bridge(options);
    bridge.paused = true;
    for (int round = 0; round < 4; ++round) {  // eight at a time, the connection limit
        std::vector<std::future<std::string>> waiting;
        for (int i = 0; i < 8; ++i)
            waiting.push_back(std::async(std::launch::async, [port = bridge.port()] {
                return status_line(send_and_read(port, request("POST", "/v1/agent/capture/start")));
            }));
        for (auto& reply : waiting) ASSERT_EQ(reply.get(), "HTTP/1.1 504 Gateway Timeout");
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string busy = send_and_read(bridge.port(), request("GET", "/v1/agent/status"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(status_line(busy), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(body_of(busy), R"({"error":"agent_bridge_busy","message":"Quellmar is busy processing agent commands.","ok":false})");
    // Once the window takes the queue again, nothing withdrawn runs and service resumes.
    bridge.paused = false;
    std::string served;
    ASSERT_TRUE(wait_until([&] {
        served = send_and_read(bridge.port(), request("GET", "/v1/agent/status"));
        return status_line(served) == "HTTP/1.1 200 OK";
    }));
    EXPECT_EQ(bridge.executor.executed.load(), 1);
}

TEST(BridgeSocket, RequestTimeoutAtTheDeadline) {
    RunningBridge bridge;
    const auto start = std::chrono::steady_clock::now();
    const std::string response = send_and_read(bridge.port(), "GET /v1/agent/status HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    EXPECT_EQ(body_of(response), R"({"error":"http_request_timeout","ok":false})");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
    // A body shorter than announced, with the sender still open, also times out.
    const std::string partial = "POST /v1/agent/connect HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kTestCode +
                                "\r\nContent-Length: 10\r\n\r\n{}";
    EXPECT_EQ(status_line(send_and_read(bridge.port(), partial)), "HTTP/1.1 408 Request Timeout");
    // ... while a sender that closes after a short body is served with what arrived.
    EXPECT_EQ(status_line(send_and_read(bridge.port(), partial, true)), "HTTP/1.1 200 OK");
}

TEST(BridgeSocket, StalledUiGives504AndTheCommandNeverRunsLater) {
    RunningBridge bridge;
    bridge.paused = true;
    const std::string response = send_and_read(bridge.port(), request("POST", "/v1/agent/capture/start"));
    EXPECT_EQ(status_line(response), "HTTP/1.1 504 Gateway Timeout");
    EXPECT_EQ(body_of(response),
              R"({"error":"agent_command_timeout","message":"Quellmar did not process the command before the timeout.","ok":false})");
    bridge.paused = false;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(bridge.executor.executed.load(), 0);  // withdrawn, not carried out behind the agent's back
}

TEST(BridgeSocket, DroppingTheHandleWhileAClientWaitsAnswersItOnce) {
    auto bridge = std::make_unique<RunningBridge>(RunningBridge::fast_options(), false);
    auto waiting = std::async(std::launch::async, [port = bridge->port()] {
        return send_and_read(port, request("GET", "/v1/agent/status"));
    });
    // Long enough for the request to reach the queue on a loaded machine, well short of the
    // 300 ms reply wait.
    std::this_thread::sleep_for(150ms);
    const auto start = std::chrono::steady_clock::now();
    bridge.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "dropping the bridge waited for its client";
    EXPECT_EQ(status_line(waiting.get()), "HTTP/1.1 504 Gateway Timeout");
}

TEST(BridgeSocket, PeerThatResetsDoesNotKillTheProgram) {
    RunningBridge bridge;
    for (int i = 0; i < 5; ++i) {
        auto stream = platform::connect_loopback(bridge.port());
        ASSERT_TRUE(stream);
        (void)stream.value().send_all(request("GET", "/v1/agent/tools"));
        linger hard{1, 0};  // close with a reset while the server writes
        ::setsockopt(stream.value().fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        stream.value().close();
    }
    EXPECT_EQ(status_line(send_and_read(bridge.port(), request("GET", "/v1/agent/tools"))), "HTTP/1.1 200 OK");
}

TEST(BridgeSocket, SecondBridgeOnTheSamePortFailsToStart) {
    RunningBridge first;
    auto options = RunningBridge::fast_options();
    options.port = first.port();
    auto second = agent::AgentBridgeHandle::start(options);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, EADDRINUSE);
}

// Accept failures in front of a real listener.
class ScriptedSource final : public agent::http::ConnectionSource {
public:
    explicit ScriptedSource(platform::LoopbackListener listener) : real_(std::move(listener)) {}
    std::deque<int> failures;  // errno values given before the real accepts
    platform::AcceptResult accept() override {
        if (!failures.empty()) {
            platform::AcceptResult result;
            result.error = failures.front();
            result.outcome = platform::classify_accept_errno(result.error);
            failures.pop_front();
            return result;
        }
        return real_.accept();
    }
    void wait_for_connection(std::chrono::milliseconds timeout) override { real_.wait_for_connection(timeout); }

private:
    agent::http::ListenerSource real_;
};

TEST(BridgeSocket, TransientAcceptFailuresDoNotEndTheListener) {
    auto listener = platform::LoopbackListener::bind(0, 16);
    ASSERT_TRUE(listener);
    const auto port = listener.value().port();
    ScriptedSource source(std::move(listener.value()));
    source.failures = {EMFILE, ENFILE, ECONNABORTED, EINTR, ENOBUFS};
    std::atomic<bool> stop{false};
    auto open = std::make_shared<std::atomic<std::uint32_t>>(0);
    std::atomic<int> served{0};
    agent::http::AcceptLoopSettings settings;
    settings.exhausted_backoff_first = 5ms;
    std::thread loop([&] {
        (void)agent::http::run_accept_loop(source, stop, open, settings, [&](platform::LoopbackStream stream, agent::http::ConnectionSlot) {
            (void)stream.send_all("x");
            ++served;
            return true;
        });
    });
    EXPECT_EQ(send_and_read(port, ""), "x");
    stop = true;
    loop.join();
    EXPECT_EQ(served.load(), 1);
    EXPECT_EQ(open->load(), 0u);  // the slot was given back

    source.failures = {EBADF};
    stop = false;
    EXPECT_EQ(agent::http::run_accept_loop(source, stop, open, settings, [](auto, auto) { return true; }),
              agent::http::ListenerEnd::ListeningSocketFailed);
}

TEST(BridgeSocket, AcceptErrorsAreClassified) {
    using platform::AcceptOutcome;
    EXPECT_EQ(platform::classify_accept_errno(EAGAIN), AcceptOutcome::NonePending);
    for (int e : {EINTR, ECONNABORTED, EPROTO, ENETDOWN, EHOSTUNREACH}) EXPECT_EQ(platform::classify_accept_errno(e), AcceptOutcome::Transient) << e;
    for (int e : {EMFILE, ENFILE, ENOBUFS, ENOMEM}) EXPECT_EQ(platform::classify_accept_errno(e), AcceptOutcome::ResourcesExhausted) << e;
    for (int e : {EBADF, EINVAL, ENOTSOCK}) EXPECT_EQ(platform::classify_accept_errno(e), AcceptOutcome::Fatal) << e;
}

}  // namespace
}  // namespace qv::test
