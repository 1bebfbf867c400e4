/*
 * Runs the loop of the serial thread, which does both the writing and the reading. Each pass first
 * sends the waiting blocks, then reads once with a time-out, so a block queued during a read goes
 * out in the next pass. Received bytes enter the shared text and then leave as an event, while
 * failed reads are reported once until data arrives again.
 */
#include "terminal/serial_reader.h"

#include <array>
#include <thread>

namespace qv::terminal {

// Makes at most two attempts, the second with only the unsent rest: if 60 of 100 bytes went out
// before a time-out, the retry sends 40 with a time-out computed for 40. Empty input counts as
// complete without touching the port.
WriteReport write_block(platform::SerialPort& port, std::string_view bytes, std::uint32_t baud) {
    WriteReport report{0, bytes.size(), platform::SerialWriteStatus::Complete};
    for (int attempt = 0; attempt < 2 && report.written < bytes.size(); ++attempt) {
        const std::string_view rest = bytes.substr(report.written);
        const platform::SerialWrite put = port.write_all(rest, platform::serial_write_timeout(rest.size(), baud));
        report.written += put.written;
        report.status = put.status;
        if (put.status != platform::SerialWriteStatus::TimedOut) break;  // only a slow port is worth a retry
    }
    // The byte count decides, so a last attempt that timed out after delivering everything still
    // counts as complete.
    if (report.written == bytes.size()) report.status = platform::SerialWriteStatus::Complete;
    return report;
}

namespace {

void write_waiting_blocks(SerialReaderPorts& ports, SerialReaderLinks& links) {
    while (true) {
        auto block = links.transmit.try_recv();
        if (!block) return;
        const WriteReport report = write_block(ports.writing, block->bytes, ports.baud);
        // A block with a report channel gets its result there, good or bad; for the others only a
        // failure is announced, as an event.
        if (block->report) {
            // Written is queued before the report, so it precedes any event that the report's
            // receiver causes.
            if (report.complete()) links.events.send(reader_event::Written{std::move(block->traffic_text)});
            block->report->send(report);
        } else if (!report.complete()) {
            links.events.send(reader_event::WriteFailed{report, block->origin});
        }
    }
}

}  // namespace

void run_serial_reader(SerialReaderPorts ports, SerialReaderLinks links, const std::atomic<bool>& running) {
    std::array<std::uint8_t, kReadChunkBytes> buffer{};
    bool port_lost = false;
    while (running.load()) {
        write_waiting_blocks(ports, links);
        const platform::SerialRead got = ports.reading.read(buffer, kReadTimeout);
        if (got.status != platform::SerialReadStatus::Data) {
            // The flag limits a lasting failure to one PortLost event, though the loop keeps
            // trying to read and to send waiting blocks.
            if (got.status != platform::SerialReadStatus::TimedOut && !port_lost) {
                port_lost = true;
                links.events.send(reader_event::PortLost{got.status});
            }
            // A time-out has already waited; an error or an empty read came back at once.
            if (got.status != platform::SerialReadStatus::TimedOut) std::this_thread::sleep_for(kReaderBackoff);
            continue;
        }
        // Only arriving data ends the lost state; a time-out leaves it set.
        if (port_lost) {
            port_lost = false;
            links.events.send(reader_event::PortBack{});
        }
        const std::string_view bytes(reinterpret_cast<const char*>(buffer.data()), got.count);
        // The text is appended before the event goes out, so whoever handles Received can already
        // find it in the window.
        links.received->append_block(bytes);
        links.events.send(reader_event::Received{std::string(bytes)});
    }
}

}  // namespace qv::terminal
