/*
 * Starts a real bridge and plays the window's part: a pump thread keeps draining the command queue
 * through an executor while the test sends raw HTTP text to the port. Pausing the pump, or never
 * starting it, leaves requests waiting in the queue. The pump uses both the handle and the
 * executor, so it has to be joined before either is destroyed.
 */
#pragma once
// A running bridge on a free port with a stand-in UI thread that answers queued commands, and a
// raw client that sends bytes and reads the whole response.

#include "agent/agent_bridge.h"
#include "platform/loopback_socket.h"
#include "support/loopback_request.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace qv::test {

inline const std::string kTestCode = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ";  // 43 characters

// Answers Status with a small document and everything else with its command name.
class EchoExecutor final : public agent::AgentCommandExecutor {
public:
    // Called on the pump thread without a lock, so set it before sending the first request.
    std::function<agent::http::AgentReply(agent::AgentCommand)> answer;
    // Counts commands carried out, so a withdrawn one leaves it unchanged; atomic because the test
    // reads it while the pump runs.
    std::atomic<int> executed{0};
    agent::http::AgentReply execute(agent::AgentCommand command, platform::MonotonicInstant) override {
        ++executed;
        if (answer) return answer(std::move(command));
        if (std::holds_alternative<agent::command::Status>(command))
            return {200, {{"ok", true}, {"status", "idle"}, {"operations", {{"capture_running", false}}}}};
        return {200, {{"ok", true}, {"command", std::string(agent::command_name(command))}}};
    }
};

class RunningBridge {
public:
    explicit RunningBridge(agent::BridgeOptions options = fast_options(), bool pump = true) {
        auto started = agent::AgentBridgeHandle::start(std::move(options));
        if (!started) throw std::runtime_error("bridge did not start: " + started.error().text());
        handle = std::move(started.value());
        if (pump) start_pump();
    }
    // Runs before the members are destroyed; destroying a std::thread that is still joinable would
    // end the program.
    ~RunningBridge() { stop_pump(); }

    static agent::BridgeOptions fast_options() {
        agent::BridgeOptions options;
        // Port 0 lets the system choose a free one; port() tells which.
        options.port = 0;
        options.access_code = kTestCode;
        // Short limits keep the time-out tests quick; a test with a slower reply must raise them.
        options.connection.request_deadline = std::chrono::milliseconds(400);
        options.handoff.timing.reply_wait = std::chrono::milliseconds(300);
        options.handoff.timing.taken_grace = std::chrono::milliseconds(300);
        options.wait.poll_interval = std::chrono::milliseconds(10);
        return options;
    }

    void start_pump() {
        // Set before the thread starts, or its loop could read false and end at once.
        pumping = true;
        pump_thread = std::thread([this] {
            while (pumping) {
                if (!paused) agent::answer_queued_commands(handle->commands(), executor);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stop_pump() {
        pumping = false;
        if (pump_thread.joinable()) pump_thread.join();
    }

    std::uint16_t port() const { return handle->port(); }

    std::unique_ptr<agent::AgentBridgeHandle> handle;
    EchoExecutor executor;
    std::atomic<bool> paused{false};

private:
    std::atomic<bool> pumping{false};
    std::thread pump_thread;
};

// Each line in extra_headers must bring its own CRLF. Content-Length is left out for an empty
// body.
inline std::string request(const std::string& method, const std::string& target, const std::string& body = {},
                           const std::string& extra_headers = {}) {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kTestCode + "\r\n";
    text += extra_headers;
    if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

inline std::string body_of(const std::string& response) {
    const auto at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}

// Without a CRLF the whole text is returned, so a connection closed unanswered gives an empty
// string.
inline std::string status_line(const std::string& response) { return response.substr(0, response.find("\r\n")); }

}  // namespace qv::test
