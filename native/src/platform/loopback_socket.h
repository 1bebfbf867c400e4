#pragma once
// IPv4 loopback TCP sockets for the local agent server: a listener that never blocks in
// accept, and a connection that reads under a deadline and writes without raising SIGPIPE.
// Every socket is close-on-exec, so none leaks into the tool processes the program starts.

#include "platform/io_error.h"
#include "platform/unique_fd.h"
#include "base/result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qv::platform {

using base::Result;
using base::Status;

class LoopbackStream;

// What one accept attempt gave.
enum class AcceptOutcome : std::uint8_t {
    Connection,
    NonePending,
    // Worth trying again later: an interrupted call, a connection aborted before it was taken,
    // a network hiccup, or a full descriptor table (EMFILE/ENFILE) or memory shortage.
    Transient,
    ResourcesExhausted,
    // The listening socket itself is unusable.
    Fatal,
};

struct AcceptResult {
    AcceptOutcome outcome = AcceptOutcome::NonePending;
    UniqueFd connection;  // set for Connection
    int error = 0;        // errno for Transient, ResourcesExhausted and Fatal
};

// How an errno of accept() is to be treated.
AcceptOutcome classify_accept_errno(int error);

class LoopbackListener {
public:
    // Binds 127.0.0.1:port (0 picks a free port) with SO_REUSEADDR, listens and switches to
    // non-blocking accepts.
    static Result<LoopbackListener, IoError> bind(std::uint16_t port, int backlog);

    std::uint16_t port() const { return port_; }
    AcceptResult accept();
    // Waits at most `timeout` for a connection to take (an interruption ends the wait early).
    void wait_for_connection(std::chrono::milliseconds timeout) const;
    int fd() const { return fd_.get(); }

private:
    LoopbackListener(UniqueFd fd, std::uint16_t port) : fd_(std::move(fd)), port_(port) {}
    UniqueFd fd_;
    std::uint16_t port_ = 0;
};

enum class RecvOutcome : std::uint8_t { Bytes, PeerClosed, TimedOut, Failed };

struct RecvResult {
    RecvOutcome outcome = RecvOutcome::Failed;
    std::size_t size = 0;
};

// One accepted (or connected) stream socket.
class LoopbackStream {
public:
    explicit LoopbackStream(UniqueFd fd) : fd_(std::move(fd)) {}

    bool set_blocking();
    bool set_send_timeout(std::chrono::milliseconds timeout);
    // Waits at most `timeout` for bytes; a receiving side already shut down reads as PeerClosed.
    RecvResult recv_within(std::span<char> buffer, std::chrono::milliseconds timeout);
    // Sends every byte (after partial writes too); never raises SIGPIPE.
    Status<IoError> send_all(std::string_view bytes);
    Status<IoError> shutdown_write();
    void shutdown_both();
    // Reads and discards what the peer still sends, for at most `budget` time and `max_bytes`,
    // so that closing with unread bytes does not reset the connection before the reply arrives.
    void drain(std::chrono::milliseconds budget, std::size_t max_bytes);
    // Bytes received and not yet read (0 when it cannot be told).
    std::size_t unread_bytes() const;
    int fd() const { return fd_.get(); }
    void close() { fd_.reset(); }

private:
    UniqueFd fd_;
};

// A blocking client connection to 127.0.0.1:port (tests, benchmarks, tools).
Result<LoopbackStream, IoError> connect_loopback(std::uint16_t port);

}  // namespace qv::platform
