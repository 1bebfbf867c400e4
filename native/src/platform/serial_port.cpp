// Serial ports through POSIX calls: open, poll-and-read with a time-out, write with a deadline.
#include "platform/serial_port.h"

#include "platform/serial_line_settings.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qv::platform {

std::string_view serial_port_error_text(SerialPortError error) {
    switch (error) {
        case SerialPortError::NotFound: return "The serial port does not exist.";
        case SerialPortError::AccessDenied: return "Permission to open the serial port was denied.";
        case SerialPortError::Busy: return "The serial port is in use by another program.";
        case SerialPortError::NotASerialPort: return "The device is not a serial port.";
        case SerialPortError::SettingsRefused: return "The serial port refused the baud rate or line settings.";
        case SerialPortError::OpenFailed: return "The serial port could not be opened.";
        case SerialPortError::CloneFailed: return "The serial port handle could not be duplicated.";
    }
    // Reached only by a value outside the enumerators, since the switch has no default.
    return "The serial port could not be opened.";
}

namespace {

// Takes the errno of the failed open. ENODEV and ENXIO count as not found because a device node
// can exist with no hardware behind it.
SerialPortError open_error_from_errno(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return SerialPortError::NotFound;
        case EACCES:
        case EPERM: return SerialPortError::AccessDenied;
        case EBUSY: return SerialPortError::Busy;
        default: return SerialPortError::OpenFailed;
    }
}

// Shared by read and write_all, so a lost line is told apart from other failures in the same way
// in both directions.
bool hang_up_errno(int error) { return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE; }

}  // namespace

Result<SerialPort, SerialPortError> SerialPort::open(const std::string& path, std::uint32_t baud) {
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and makes a write to a full
    // driver buffer return EAGAIN, which write_all needs to keep its deadline.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return err(open_error_from_errno(errno));
    if (::isatty(fd.get()) == 0) return err(SerialPortError::NotASerialPort);
    // A port has one reader at a time: two would split the board's output between them. Linux
    // terminal programs (picocom, pyserial's exclusive mode, a second copy of this program) take
    // the device's lock for that; a device that knows no locks is opened as before.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return err(SerialPortError::Busy);
    // The settings come after the lock, so a port that another program has locked keeps its own.
    if (!apply_raw_line_settings(fd.get(), baud)) return err(SerialPortError::SettingsRefused);
    return SerialPort(std::move(fd));
}

// Both descriptors refer to one open file description, so the lock, the line settings and
// O_NONBLOCK from open hold for both. The lock lasts until the last of them is closed.
Result<SerialPort, SerialPortError> SerialPort::try_clone() const {
    UniqueFd copy(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (!copy.valid()) return err(SerialPortError::CloneFailed);
    return SerialPort(std::move(copy));
}

// Does one poll and at most one read, so Data may carry fewer bytes than the buffer holds and a
// caller wanting more must call again. A negative timeout makes poll wait without limit.
SerialRead SerialPort::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    pollfd watch{fd_.get(), POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(timeout.count()));
    if (ready == 0) return {SerialReadStatus::TimedOut, 0};
    // A signal ends the wait early and is reported as a time-out, so TimedOut can come before the
    // full time has passed.
    if (ready < 0) return {errno == EINTR ? SerialReadStatus::TimedOut : SerialReadStatus::Failed, 0};
    const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
    if (got > 0) return {SerialReadStatus::Data, static_cast<std::size_t>(got)};
    // Nothing to read: the line was hung up only when the driver says so.
    if (got == 0) return {(watch.revents & POLLHUP) != 0 ? SerialReadStatus::HungUp : SerialReadStatus::TimedOut, 0};
    if (errno == EAGAIN || errno == EINTR) return {SerialReadStatus::TimedOut, 0};
    return {hang_up_errno(errno) ? SerialReadStatus::HungUp : SerialReadStatus::Failed, 0};
}

// The deadline is looked at only after a write that took nothing. A zero timeout therefore still
// makes one attempt, and a driver that keeps accepting bytes can carry the call past the deadline.
// Empty input is Complete at once.
SerialWrite SerialPort::write_all(std::string_view bytes, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    SerialWrite out;
    while (out.written < bytes.size()) {
        const ssize_t put = ::write(fd_.get(), bytes.data() + out.written, bytes.size() - out.written);
        if (put > 0) {
            out.written += static_cast<std::size_t>(put);
            continue;
        }
        // EAGAIN and EINTR go on to the wait below; any other error ends the call, with `written`
        // still telling how much the driver took.
        if (put < 0 && errno != EAGAIN && errno != EINTR) {
            out.status = hang_up_errno(errno) ? SerialWriteStatus::HungUp : SerialWriteStatus::Failed;
            return out;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            out.status = SerialWriteStatus::TimedOut;
            return out;
        }
        // The driver's buffer is full: wait until it takes more, at most until the deadline.
        pollfd watch{fd_.get(), POLLOUT, 0};
        // One wait lasts 50 ms at most: with 120 ms left, the write is tried again after 50. A
        // failed or expired poll also just leads to another try.
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
        // While POLLOUT is also set, the next write is left to report the state of the line
        // through its errno.
        if (ready > 0 && (watch.revents & (POLLHUP | POLLERR)) != 0 && (watch.revents & POLLOUT) == 0) {
            out.status = SerialWriteStatus::HungUp;
            return out;
        }
    }
    return out;
}

// A rate of 0 counts as 1 to avoid dividing by zero.
std::chrono::milliseconds serial_write_timeout(std::size_t byte_count, std::uint32_t baud) {
    const std::uint64_t rate = std::max<std::uint32_t>(baud, 1);
    // Adding rate - 1 rounds up to a whole millisecond, so even one byte at a high rate counts as
    // 1. For 100 bytes at 9600 baud, 1009599 / 9600 gives 105 ms on the wire and a result of 100 +
    // 210 = 310 ms.
    const std::uint64_t wire_ms = (static_cast<std::uint64_t>(byte_count) * 10 * 1000 + rate - 1) / rate;
    return std::chrono::milliseconds(100 + 2 * wire_ms);
}

}  // namespace qv::platform
