#pragma once
// Connections beyond the bridge's limit: each is answered 503 with "Retry-After: 1" at once and
// then held, without a thread, only until its client has read the answer and closed (what the
// client sent meanwhile is read and dropped, so the close cannot reset the answer away). A held
// connection is closed after a second at the latest, and at most kMostHeld are held at once.

#include "platform/loopback_socket.h"

#include <chrono>
#include <cstddef>
#include <deque>

namespace qv::agent::http {

class SurplusConnections {
public:
    static constexpr std::size_t kMostHeld = 64;
    static constexpr std::chrono::milliseconds kLongestHold{1'000};

    // Answers the connection 503 and starts holding it.
    void refuse(platform::LoopbackStream stream);
    // Reads what the held connections sent without waiting; closes those that are done.
    void service();
    std::size_t held() const { return held_.size(); }

private:
    struct Held {
        platform::LoopbackStream stream;
        std::chrono::steady_clock::time_point until;
    };
    std::deque<Held> held_;
};

}  // namespace qv::agent::http
