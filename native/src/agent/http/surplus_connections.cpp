#include "agent/http/surplus_connections.h"

#include "agent/http/http_response.h"

namespace qv::agent::http {

void SurplusConnections::refuse(platform::LoopbackStream stream) {
    static const std::string kAnswer = http_response_bytes(
        failure_reply(503, "agent_bridge_full", "All 8 agent connections are in use; try again in a second."));
    // A fresh connection's send buffer takes the short answer at once; the limit only guards
    // against a system that says otherwise.
    (void)stream.set_send_timeout(std::chrono::milliseconds(50));
    if (!stream.send_all(kAnswer) || !stream.shutdown_write()) return;  // dropped: closed
    if (held_.size() >= kMostHeld) held_.pop_front();
    held_.push_back({std::move(stream), std::chrono::steady_clock::now() + kLongestHold});
}

void SurplusConnections::service() {
    const auto now = std::chrono::steady_clock::now();
    char sink[4096];
    for (auto it = held_.begin(); it != held_.end();) {
        bool done = now >= it->until;
        for (int reads = 0; !done && reads < 16; ++reads) {
            const platform::RecvResult got = it->stream.recv_within(sink, std::chrono::milliseconds(0));
            if (got.outcome == platform::RecvOutcome::TimedOut) break;
            done = got.outcome != platform::RecvOutcome::Bytes;
        }
        it = done ? held_.erase(it) : std::next(it);
    }
}

}  // namespace qv::agent::http
