/*
 * Wraps IPv4 TCP sockets bound or connected to 127.0.0.1. The listener never blocks in accept:
 * callers wait with a poll, then accept and act on the classified outcome. Streams bound each
 * receive by a timeout and send until everything is written or an error occurs. Failures come back
 * as errno-based values or outcomes.
 */
#include "platform/loopback_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv::platform {
namespace {

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Reads the flags first so that the descriptor's other status flags survive the change.
bool set_nonblocking(int fd, bool nonblocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    const int wanted = nonblocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, wanted) == 0;
}

}  // namespace

AcceptOutcome classify_accept_errno(int error) {
    switch (error) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return AcceptOutcome::NonePending;
        // On Linux accept also reports network errors already pending on the new connection; these
        // concern that connection and not the listener, so accepting can go on.
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
        case EPERM:
            return AcceptOutcome::Transient;
        // Descriptor or memory limits do not clear by themselves. With EMFILE the connection stays
        // queued, so an immediate retry would meet the same error.
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            return AcceptOutcome::ResourcesExhausted;
        default:
            return AcceptOutcome::Fatal;
    }
}

Result<LoopbackListener, IoError> LoopbackListener::bind(std::uint16_t port, int backlog) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return err(IoError::from_errno(errno));
    // Without it a restart finds the port in TIME_WAIT for a minute; Linux still refuses a port
    // that another socket listens on.
    const int one = 1;
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) return err(IoError::from_errno(errno));
    const sockaddr_in address = loopback_address(port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return err(IoError::from_errno(errno));
    if (::listen(fd.get(), backlog) != 0) return err(IoError::from_errno(errno));
    if (!set_nonblocking(fd.get(), true)) return err(IoError::from_errno(errno));
    // For port 0 the system picks a free port; asking the socket yields the real number in either
    // case.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) return err(IoError::from_errno(errno));
    return LoopbackListener(std::move(fd), ntohs(bound.sin_port));
}

AcceptResult LoopbackListener::accept() {
    AcceptResult result;
    // On Linux the new socket does not inherit the listener's non-blocking flag, so the stream
    // starts out blocking.
    const int fd = ::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        result.outcome = AcceptOutcome::Connection;
        result.connection.reset(fd);
        return result;
    }
    result.error = errno;
    result.outcome = classify_accept_errno(result.error);
    return result;
}

bool LoopbackStream::set_blocking() { return set_nonblocking(fd_.get(), false); }

void LoopbackListener::wait_for_connection(std::chrono::milliseconds timeout) const {
    pollfd poller{fd_.get(), POLLIN, 0};
    (void)::poll(&poller, 1, static_cast<int>(timeout.count()));
}

bool LoopbackStream::set_send_timeout(std::chrono::milliseconds timeout) {
    // 1500 ms becomes 1 s and 500000 µs. Zero means no time limit. The limit applies to each send
    // call, not to a whole send_all.
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    return ::setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

// The buffer must not be empty: a receive of zero bytes returns 0, which is reported here as
// PeerClosed.
RecvResult LoopbackStream::recv_within(std::span<char> buffer, std::chrono::milliseconds timeout) {
    pollfd poller{fd_.get(), POLLIN, 0};
    // The cap of 1 << 30 ms, about 12 days, keeps the value within an int.
    const int ready = ::poll(&poller, 1, static_cast<int>(std::min<std::int64_t>(timeout.count(), 1 << 30)));
    if (ready == 0) return {RecvOutcome::TimedOut, 0};
    // A signal ends the wait early and is reported as TimedOut, so that outcome does not prove the
    // full time has passed.
    if (ready < 0) return {errno == EINTR ? RecvOutcome::TimedOut : RecvOutcome::Failed, 0};
    // Poll can report data that is then not there; MSG_DONTWAIT keeps a blocking socket from
    // hanging in that case.
    const ssize_t got = ::recv(fd_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got > 0) return {RecvOutcome::Bytes, static_cast<std::size_t>(got)};
    if (got == 0) return {RecvOutcome::PeerClosed, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {RecvOutcome::TimedOut, 0};
    if (errno == ESHUTDOWN) return {RecvOutcome::PeerClosed, 0};
    return {RecvOutcome::Failed, 0};
}

Status<IoError> LoopbackStream::send_all(std::string_view bytes) {
    while (!bytes.empty()) {
        // A send may take only part of the bytes; the rest goes in the next round. MSG_NOSIGNAL
        // turns a closed peer into an EPIPE error instead of a SIGPIPE that could end the process.
        // After an error, part of the data may already be sent.
        const ssize_t sent = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) return err(IoError::from_errno(errno));
        if (sent == 0) return err(IoError::custom("the connection accepted no bytes"));
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return ok_unit();
}

// Closes only the sending side: the peer sees the end of the data while its own bytes can still be
// received.
Status<IoError> LoopbackStream::shutdown_write() {
    if (::shutdown(fd_.get(), SHUT_WR) != 0) return err(IoError::from_errno(errno));
    return ok_unit();
}

void LoopbackStream::shutdown_both() { (void)::shutdown(fd_.get(), SHUT_RDWR); }

// Discards input until the peer closes, the time runs out or the byte limit is reached. Closing a
// TCP socket with unread input can send a reset, which may cost the peer data it has not read yet.
void LoopbackStream::drain(std::chrono::milliseconds budget, std::size_t max_bytes) {
    const auto until = std::chrono::steady_clock::now() + budget;
    char sink[4096];
    std::size_t total = 0;
    // The limit is tested between reads, so it can be overshot by less than one buffer: with 5000,
    // two full reads give 8192.
    while (total < max_bytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Must return before the poll, which treats a negative timeout as waiting without end.
        if (left.count() <= 0) return;
        const RecvResult got = recv_within(sink, left);
        if (got.outcome != RecvOutcome::Bytes) return;
        total += got.size;
    }
}

// A failed query also gives 0, so 0 does not prove that nothing is waiting.
std::size_t LoopbackStream::unread_bytes() const {
    int waiting = 0;
    if (::ioctl(fd_.get(), FIONREAD, &waiting) != 0 || waiting < 0) return 0;
    return static_cast<std::size_t>(waiting);
}

Result<LoopbackStream, IoError> connect_loopback(std::uint16_t port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return err(IoError::from_errno(errno));
    const sockaddr_in address = loopback_address(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return err(IoError::from_errno(errno));
    return LoopbackStream(std::move(fd));
}

}  // namespace qv::platform
