#pragma once
// The serial reader thread of one connection: it owns both port handles, writes the queued
// transmit blocks and reads what the board prints, at most 4096 bytes a call.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/channel.h"
#include "platform/serial_port.h"
#include "terminal/received_text.h"

namespace qv::terminal {

// How a transmit block fared on the wire.
struct WriteReport {
    std::size_t written = 0;
    std::size_t total = 0;
    platform::SerialWriteStatus status = platform::SerialWriteStatus::Complete;
    bool complete() const { return status == platform::SerialWriteStatus::Complete; }
};

enum class TxOrigin : std::uint8_t { CommandLine = 0, StepRunner = 1 };

struct TxBlock {
    std::string bytes;
    TxOrigin origin = TxOrigin::CommandLine;
    // The runner waits here for the outcome of its send; a block without one reports a failed
    // write to the UI thread on the receive channel instead.
    std::optional<platform::OneshotSender<WriteReport>> report;
    // What the terminal log shows for a runner's block once it is on the wire (without the line
    // end); the command line logs its own text when it queues.
    std::string traffic_text;
};

namespace reader_event {
struct Received {
    std::string bytes;
};
// A runner's block went out whole: said here, in order with what the board answers to it.
struct Written {
    std::string traffic_text;
};
struct WriteFailed {
    WriteReport report;
    TxOrigin origin = TxOrigin::CommandLine;
};
// The port stopped answering (a pulled cable, a closed pty): said once per outage.
struct PortLost {
    platform::SerialReadStatus status = platform::SerialReadStatus::HungUp;
};
// Bytes arrive again after an outage.
struct PortBack {};
}  // namespace reader_event

using ReaderEvent = std::variant<reader_event::Received, reader_event::Written, reader_event::WriteFailed,
                                 reader_event::PortLost, reader_event::PortBack>;

inline constexpr std::size_t kReadChunkBytes = 4096;
inline constexpr std::chrono::milliseconds kReadTimeout{20};
// After an error or an empty read the reader rests this long, so a hung-up port that answers
// every read at once does not spin a core.
inline constexpr std::chrono::milliseconds kReaderBackoff{20};

struct SerialReaderPorts {
    platform::SerialPort reading;
    platform::SerialPort writing;
    std::uint32_t baud = 115200;
};

struct SerialReaderLinks {
    platform::Sender<ReaderEvent> events;
    platform::Receiver<TxBlock> transmit;
    std::shared_ptr<ReceivedText> received;
};

// Runs until `running` is found false at the start of a cycle.
void run_serial_reader(SerialReaderPorts ports, SerialReaderLinks links, const std::atomic<bool>& running);

// Writes one block: the whole block within a time-out scaled to its length and the baud rate,
// then once more for a remainder a slow driver left.
WriteReport write_block(platform::SerialPort& port, std::string_view bytes, std::uint32_t baud);

}  // namespace qv::terminal
