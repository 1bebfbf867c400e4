#pragma once
// The listener's accept loop. It never blocks for longer than one idle wait, so a stop is seen
// within about 10 ms; it serves at most a fixed number of connections at once and answers any
// further one 503 with "Retry-After: 1" (agent/http/surplus_connections.h). Transient accept failures are retried (with a growing pause when
// the process or system is out of descriptors or memory); only a stop or a failure of the
// listening socket itself ends the loop.

#include "agent/http/connection_slot.h"
#include "platform/loopback_socket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace qv::agent::http {

// Where connections come from (the listening socket; tests script failures in front of it).
class ConnectionSource {
public:
    virtual ~ConnectionSource() = default;
    virtual platform::AcceptResult accept() = 0;
    // Waits at most `timeout` for a connection to become acceptable.
    virtual void wait_for_connection(std::chrono::milliseconds timeout) = 0;
};

class ListenerSource final : public ConnectionSource {
public:
    explicit ListenerSource(platform::LoopbackListener listener) : listener_(std::move(listener)) {}
    platform::AcceptResult accept() override { return listener_.accept(); }
    void wait_for_connection(std::chrono::milliseconds timeout) override;

private:
    platform::LoopbackListener listener_;
};

struct AcceptLoopSettings {
    std::chrono::milliseconds idle_wait{10};
    std::uint32_t max_connections = 8;
    std::chrono::milliseconds exhausted_backoff_first{20};
    std::chrono::milliseconds exhausted_backoff_max{1'000};
};

enum class ListenerEnd : std::uint8_t { Stopped, ListeningSocketFailed };

// Starts the serving of one connection; false when it could not be started (the stream and
// slot are then dropped, which closes the connection and frees the slot).
using StartConnection = std::function<bool(platform::LoopbackStream stream, ConnectionSlot slot)>;

ListenerEnd run_accept_loop(ConnectionSource& source, const std::atomic<bool>& stop,
                            const std::shared_ptr<std::atomic<std::uint32_t>>& open_connections,
                            const AcceptLoopSettings& settings, const StartConnection& start);

}  // namespace qv::agent::http
