/*
 * Wraps write, poll and read so that callers see a completed write or an error, and a read sorted
 * into one of three outcomes.
 */
#include "platform/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace qv::platform {

Status<IoError> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        // errno is meaningful only after a negative result, and retrying a write of zero bytes
        // could loop forever.
        if (wrote <= 0) return err(IoError::from_errno(wrote < 0 ? errno : EIO));
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return ok_unit();
}

PipeRead read_within(int fd, std::span<char> buffer, std::chrono::milliseconds wait) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
    if (ready < 0) return {errno == EINTR ? PipeReadOutcome::Nothing : PipeReadOutcome::End, 0};
    if (ready == 0) return {PipeReadOutcome::Nothing, 0};
    // Readiness includes a hang-up, so bytes still in a pipe are delivered before its end shows as
    // 0. The buffer must not be empty, or its 0 would look like the end.
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) return {errno == EINTR || errno == EAGAIN ? PipeReadOutcome::Nothing : PipeReadOutcome::End, 0};
    if (n == 0) return {PipeReadOutcome::End, 0};
    return {PipeReadOutcome::Bytes, static_cast<std::size_t>(n)};
}

}  // namespace qv::platform
