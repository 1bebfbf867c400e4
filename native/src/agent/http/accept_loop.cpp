/*
 * Accepts connections on the calling thread and sorts each result into wait, retry, refuse, start
 * or end. A shared atomic counter enforces the connection limit: the loop raises it, and the
 * ConnectionSlot handed over with the stream carries that count onwards.
 */
#include "agent/http/accept_loop.h"

#include "agent/http/surplus_connections.h"

#include <algorithm>
#include <thread>

namespace qv::agent::http {

void ListenerSource::wait_for_connection(std::chrono::milliseconds timeout) {
    listener_.wait_for_connection(timeout);
}

ListenerEnd run_accept_loop(ConnectionSource& source, const std::atomic<bool>& stop,
                            const std::shared_ptr<std::atomic<std::uint32_t>>& open_connections,
                            const AcceptLoopSettings& settings, const StartConnection& start) {
    // Zero means no exhaustion since the last accepted connection.
    std::chrono::milliseconds backoff{0};
    SurplusConnections surplus;
    while (!stop.load()) {
        // Servicing comes first in each pass, so refused connections get their turn even when the
        // accept below ends in a retry.
        surplus.service();
        platform::AcceptResult accepted = source.accept();
        switch (accepted.outcome) {
            case platform::AcceptOutcome::NonePending:
                source.wait_for_connection(settings.idle_wait);
                continue;
            case platform::AcceptOutcome::Transient:
                // A short pause keeps a failure that repeats from spinning a core.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            case platform::AcceptOutcome::ResourcesExhausted:
                // Out of descriptors or memory: pause, longer each time, but stay responsive to a stop.
                backoff = backoff.count() == 0 ? settings.exhausted_backoff_first
                                               : std::min(backoff * 2, settings.exhausted_backoff_max);
                // Sleeping in slices of idle_wait lets a stop interrupt a long pause. By default
                // the pauses run 20, 40, 80 ms and so on up to 1000. idle_wait must be above zero,
                // as it alone advances the count.
                for (auto waited = std::chrono::milliseconds{0}; waited < backoff && !stop.load(); waited += settings.idle_wait)
                    std::this_thread::sleep_for(std::min(settings.idle_wait, backoff - waited));
                continue;
            case platform::AcceptOutcome::Fatal:
                return ListenerEnd::ListeningSocketFailed;
            case platform::AcceptOutcome::Connection:
                break;
        }
        // Only a real connection resets the pause; idle passes and transient failures leave it as
        // it was.
        backoff = std::chrono::milliseconds{0};
        platform::LoopbackStream stream(std::move(accepted.connection));
        // The limit test uses the value the increment itself returns.
        if (open_connections->fetch_add(1, std::memory_order_seq_cst) >= settings.max_connections) {
            // With a limit of 8, a ninth connection reads 8 and is refused, and the counter drops
            // from 9 back to 8.
            open_connections->fetch_sub(1, std::memory_order_seq_cst);
            surplus.refuse(std::move(stream));
            continue;
        }
        (void)start(std::move(stream), ConnectionSlot(open_connections));
    }
    return ListenerEnd::Stopped;
}

}  // namespace qv::agent::http
