/*
 * Opens a port, clones its handle for writing and moves both handles into a reader thread. One
 * channel carries blocks to that thread and another brings its events back; the connection keeps
 * the near end of each, while the far ends and the shared received text go to the thread. Closing
 * joins the thread first and drops the channel ends afterwards.
 */
#include "terminal/serial_connection.h"

#include "base/error_table.h"

namespace qv::terminal {

using K = ConnectErrorKind;
constexpr base::ErrorEntry<K> kConnectErrors[] = {
    {K::NoPortSelected, "no_port_selected", "No serial port selected"},
    {K::OpenFailed, "port_open_failed", "Unable to open {detail}"},
    {K::CloneFailed, "port_clone_failed", "{detail}"},
    {K::ReaderNotStarted, "reader_not_started", "The serial reader thread could not be started."},
};
// The argument's value is unused; its type alone picks this overload.
std::span<const base::ErrorEntry<K>> error_entries(K) { return base::ordered_entries(kConnectErrors); }

Result<SerialConnection, ConnectError> SerialConnection::open(const std::string& port_name, std::uint32_t baud,
                                                              std::shared_ptr<ReceivedText> received) {
    auto reading = platform::SerialPort::open(port_name, baud);
    if (!reading.ok()) {
        return err(ConnectError(ConnectErrorKind::OpenFailed,
                                port_name + ": " + std::string(platform::serial_port_error_text(reading.error()))));
    }
    auto writing = reading->try_clone();
    if (!writing.ok()) {
        return err(ConnectError(ConnectErrorKind::CloneFailed, std::string(platform::serial_port_error_text(writing.error()))));
    }
    auto [tx_send, tx_recv] = platform::make_channel<TxBlock>();
    auto [ev_send, ev_recv] = platform::make_channel<ReaderEvent>();

    SerialConnection connection;
    connection.reader_ = std::make_unique<platform::WorkerThread<Unit>>();
    // Bundles everything the thread needs into the single value handed to start().
    struct Payload {
        SerialReaderPorts ports;
        SerialReaderLinks links;
    };
    Payload payload{SerialReaderPorts{std::move(reading.value()), std::move(writing.value()), baud},
                    SerialReaderLinks{std::move(ev_send), std::move(tx_recv), std::move(received)}};
    // The lambda captures nothing and owns its payload, so the thread does not refer to the
    // connection object, which may be moved while the thread runs.
    auto started = connection.reader_->start(std::move(payload), [](Payload p, const platform::WorkerFlags& flags) {
        run_serial_reader(std::move(p.ports), std::move(p.links), *flags.running);
        return Unit{};
    });
    if (!started.ok()) return err(ConnectError(ConnectErrorKind::ReaderNotStarted));
    // The near ends are stored only once the thread runs; a connection given up before this point
    // is destroyed with both pointers empty, which close() accepts.
    connection.transmit_ = std::make_unique<platform::Sender<TxBlock>>(std::move(tx_send));
    connection.events_ = std::make_unique<platform::Receiver<ReaderEvent>>(std::move(ev_recv));
    return connection;
}

// Joining first means that events sent in the thread's last pass still have a receiver. A repeated
// call, or one on a moved-from object, finds the pointers empty and does nothing. Afterwards
// queue() returns false, but transmitter() and events() must not be called, as they dereference
// the dropped ends.
void SerialConnection::close() {
    if (reader_) {
        (void)reader_->join();
        reader_.reset();
    }
    transmit_.reset();
    events_.reset();
}

}  // namespace qv::terminal
