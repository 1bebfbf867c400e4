// Status requests through the Agent Bridge over loopback, with 1 and with 7 clients at once.
// A stand-in UI thread is woken on each queued command (as the window is) and otherwise sleeps a
// 16 ms frame; each request is a new connection, as the bridge serves one request per connection.
// Prints p50 and p99 round-trip latency next to the 16 ms frame they should stay well inside.
#include "agent/agent_bridge.h"
#include "platform/loopback_socket.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const std::string kCode = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ";
constexpr std::chrono::milliseconds kFrame{16};

class StatusExecutor final : public qv::agent::AgentCommandExecutor {
public:
    qv::agent::http::AgentReply execute(qv::agent::AgentCommand, qv::platform::MonotonicInstant) override {
        return {200, {{"ok", true}, {"status", "idle"}, {"operations", {{"capture_running", false}}}}};
    }
};

std::mutex g_mutex;
std::condition_variable g_wake;
bool g_woken = false;

void wake() {
    {
        std::lock_guard lock(g_mutex);
        g_woken = true;
    }
    g_wake.notify_one();
}

double one_request(std::uint16_t port) {
    const std::string text = "GET /v1/agent/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kCode + "\r\n\r\n";
    const auto start = Clock::now();
    auto stream = qv::platform::connect_loopback(port);
    if (!stream) return -1;
    (void)stream.value().send_all(text);
    char buffer[4096];
    std::size_t total = 0;
    while (true) {
        const auto got = stream.value().recv_within(buffer, std::chrono::seconds(15));
        if (got.outcome != qv::platform::RecvOutcome::Bytes) break;
        total += got.size;
    }
    if (total == 0) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void run(std::uint16_t port, int clients, int requests_each) {
    std::vector<std::vector<double>> per_client(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            for (int i = 0; i < requests_each; ++i) per_client[static_cast<std::size_t>(c)].push_back(one_request(port));
        });
    for (auto& t : threads) t.join();
    std::vector<double> all;
    int failed = 0;
    for (const auto& v : per_client)
        for (double ms : v) (ms < 0 ? ++failed : (all.push_back(ms), 0));
    std::sort(all.begin(), all.end());
    const auto at = [&](double q) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(q * all.size()))]; };
    std::printf("agent bridge status, %d client(s): %zu requests, p50 %.2f ms, p99 %.2f ms (frame %lld ms); %d closed unanswered\n",
                clients, all.size(), at(0.50), at(0.99), static_cast<long long>(kFrame.count()), failed);
}

}  // namespace

int main() {
    qv::agent::BridgeOptions options;
    options.port = 0;
    options.access_code = kCode;
    options.handoff.on_enqueue = wake;
    auto bridge = qv::agent::AgentBridgeHandle::start(std::move(options));
    if (!bridge) {
        std::printf("agent bridge did not start: %s\n", bridge.error().text().c_str());
        return 1;
    }
    std::atomic<bool> running{true};
    StatusExecutor executor;
    std::thread ui([&] {
        while (running) {
            std::unique_lock lock(g_mutex);
            g_wake.wait_for(lock, kFrame, [] { return g_woken; });
            g_woken = false;
            lock.unlock();
            qv::agent::answer_queued_commands(bridge.value()->commands(), executor);
        }
    });
    run(bridge.value()->port(), 1, 400);
    run(bridge.value()->port(), 7, 200);
    running = false;
    wake();
    ui.join();
    return 0;
}
