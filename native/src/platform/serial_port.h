#pragma once
// A serial port opened through termios: raw bytes, 8 data bits, no parity, 1 stop bit, no flow
// control, any baud rate the driver takes (non-standard ones through the kernel's termios2).
// One port may be split into two handles (dup) so one thread reads while another writes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/unique_fd.h"

namespace qv::platform {

enum class SerialPortError : std::uint8_t {
    NotFound = 0,       // no device at that path
    AccessDenied = 1,   // the device exists but may not be opened by this user
    Busy = 2,           // another program holds it exclusively
    NotASerialPort = 3, // the path names something that is not a terminal device
    SettingsRefused = 4,// the driver refused the line settings or the baud rate
    OpenFailed = 5,     // any other failure to open
    CloneFailed = 6,    // the handle could not be duplicated
};

// One fixed sentence per error, used as the port library's error description.
std::string_view serial_port_error_text(SerialPortError error);

enum class SerialReadStatus : std::uint8_t {
    Data = 0,     // `count` bytes arrived
    TimedOut = 1, // nothing arrived within the time-out
    HungUp = 2,   // the other end is gone (a pulled cable, a closed pty master)
    Failed = 3,   // another read error
};

struct SerialRead {
    SerialReadStatus status = SerialReadStatus::TimedOut;
    std::size_t count = 0;
};

enum class SerialWriteStatus : std::uint8_t { Complete = 0, TimedOut = 1, HungUp = 2, Failed = 3 };

struct SerialWrite {
    SerialWriteStatus status = SerialWriteStatus::Complete;
    std::size_t written = 0;  // bytes the driver accepted, also when the write did not complete
};

class SerialPort {
public:
    // Opens `path` (O_NOCTTY, close-on-exec) and sets the line to raw 8N1 at `baud`.
    static Result<SerialPort, SerialPortError> open(const std::string& path, std::uint32_t baud);

    SerialPort(SerialPort&&) noexcept = default;
    SerialPort& operator=(SerialPort&&) noexcept = default;

    // A second handle on the same open port.
    Result<SerialPort, SerialPortError> try_clone() const;

    // Waits at most `timeout` for bytes and reads what is there, at most `buffer.size()`.
    SerialRead read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout);

    // Writes every byte, resuming after partial writes, until done or `timeout` has passed.
    SerialWrite write_all(std::string_view bytes, std::chrono::milliseconds timeout);

    int native_handle() const { return fd_.get(); }

private:
    explicit SerialPort(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

// The time a write of `byte_count` bytes may take at `baud` (10 bit times per byte on the wire),
// doubled for slack, plus a fixed 100 ms for the driver and the USB round trip.
std::chrono::milliseconds serial_write_timeout(std::size_t byte_count, std::uint32_t baud);

}  // namespace qv::platform
