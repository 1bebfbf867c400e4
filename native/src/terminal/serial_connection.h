#pragma once
// One open serial connection: the reader thread with its two channels. Dropping or closing it
// stops the thread and closes the port.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/coded_error.h"
#include "platform/worker_thread.h"
#include "terminal/serial_reader.h"

namespace qv::terminal {

enum class ConnectErrorKind : std::uint8_t {
    NoPortSelected = 0,
    OpenFailed = 1,
    CloneFailed = 2,
    ReaderNotStarted = 3,
};
std::span<const base::ErrorEntry<ConnectErrorKind>> error_entries(ConnectErrorKind);
using ConnectError = base::CodedError<ConnectErrorKind>;

class SerialConnection {
public:
    static Result<SerialConnection, ConnectError> open(const std::string& port_name, std::uint32_t baud,
                                                       std::shared_ptr<ReceivedText> received);

    SerialConnection(SerialConnection&&) noexcept = default;
    SerialConnection& operator=(SerialConnection&&) noexcept = default;
    ~SerialConnection() { close(); }

    // A clone of the transmit channel's sending end (the step runner keeps its own).
    platform::Sender<TxBlock> transmitter() const { return *transmit_; }
    // False when the reader thread has ended.
    bool queue(TxBlock block) { return transmit_ && transmit_->send(std::move(block)); }
    platform::Receiver<ReaderEvent>& events() { return *events_; }

    // Stops and joins the reader (at most one read time-out plus the writes in progress), then
    // drops both channel ends.
    void close();

private:
    SerialConnection() = default;
    std::unique_ptr<platform::Sender<TxBlock>> transmit_;
    std::unique_ptr<platform::Receiver<ReaderEvent>> events_;
    std::unique_ptr<platform::WorkerThread<Unit>> reader_;
};

}  // namespace qv::terminal
