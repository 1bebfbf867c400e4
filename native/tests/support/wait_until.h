#pragma once
// Waiting in tests for what another thread or process does: the condition is polled until it
// holds or a generous deadline passes. A loaded machine can be slow, so no test waits a fixed
// time or a fixed number of polls for something to happen.

#include <chrono>
#include <thread>

namespace qv::test {

inline constexpr std::chrono::seconds kWaitDeadline{30};

// True once `condition()` holds; false when it still does not at the deadline.
template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds deadline = kWaitDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qv::test
