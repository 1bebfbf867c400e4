#pragma once
// A raw client of a loopback server: sends bytes and reads the whole response.

#include "platform/loopback_socket.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace qv::test {

// Sends `bytes` (optionally shutting down the sending side) and reads until the server closes
// or stays silent for `quiet`.
inline std::string send_and_read(std::uint16_t port, const std::string& bytes, bool close_sending = false,
                                 std::chrono::milliseconds quiet = std::chrono::seconds(20)) {
    auto stream = platform::connect_loopback(port);
    if (!stream) return "<connect failed>";
    (void)stream.value().send_all(bytes);
    if (close_sending) (void)stream.value().shutdown_write();
    std::string out;
    char buffer[4096];
    while (true) {
        const auto got = stream.value().recv_within(buffer, quiet);
        if (got.outcome != platform::RecvOutcome::Bytes) break;
        out.append(buffer, got.size);
    }
    return out;
}

}  // namespace qv::test
