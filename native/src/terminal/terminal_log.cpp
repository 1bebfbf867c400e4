/*
 * Appends terminal traffic to a text file, one line per entry. A writer is handed out only after
 * the file has been opened and its header flushed, so an unwritable target shows up at the start.
 * Each later entry is formatted into a string, written and flushed at once. After close the writer
 * holds no file and further entries are dropped.
 */
#include "terminal/terminal_log.h"

#include "base/utf8.h"

#include <cerrno>
#include <cstring>

namespace qv::terminal {

std::string_view traffic_direction_text(TrafficDirection direction) {
    return direction == TrafficDirection::Received ? "RX" : "TX";
}

// Escaping CR and LF keeps an entry on one line: at time 5, received "ok" with CR LF becomes "[5]
// RX ok\r\n" in visible characters, then one real line feed.
std::string terminal_log_entry(std::uint64_t now_ms, TrafficDirection direction, std::string_view bytes) {
    const std::string text = base::to_utf8_lossy(bytes);
    std::string out = "[" + std::to_string(now_ms) + "] ";
    out += traffic_direction_text(direction);
    out += ' ';
    for (char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    out += '\n';
    return out;
}

std::string TerminalLogFailure::message() const {
    return (kind == TerminalLogError::OpenFailed ? "Unable to open terminal log: " : "Unable to flush terminal log: ") + system_text;
}

void TerminalLogWriter::FileCloser::operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
}

TerminalLogWriter::TerminalLogWriter(std::FILE* file) : buffer_(new char[8192]), file_(file) {
    // setvbuf has to come before any other operation on the stream. The buffer is on the heap, so
    // its address stays valid when the writer is moved.
    std::setvbuf(file_.get(), buffer_.get(), _IOFBF, 8192);
}

Result<TerminalLogWriter, TerminalLogFailure> TerminalLogWriter::start(const std::filesystem::path& path) {
    // Append mode keeps earlier sessions, so a reused file holds one header per start.
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (file == nullptr) return err(TerminalLogFailure{TerminalLogError::OpenFailed, std::strerror(errno)});
    TerminalLogWriter writer(file);
    std::fwrite(kTerminalLogHeader.data(), 1, kTerminalLogHeader.size(), writer.file_.get());
    // ferror also catches a write that failed before the flush. The early return destroys the
    // writer, which closes the file.
    if (std::fflush(writer.file_.get()) != 0 || std::ferror(writer.file_.get()) != 0) {
        return err(TerminalLogFailure{TerminalLogError::FlushFailed, std::strerror(errno)});
    }
    return writer;
}

void TerminalLogWriter::write_entry(std::uint64_t now_ms, TrafficDirection direction, std::string_view bytes) {
    if (!file_) return;
    const std::string entry = terminal_log_entry(now_ms, direction, bytes);
    std::fwrite(entry.data(), 1, entry.size(), file_.get());
    std::fflush(file_.get());
}

void TerminalLogWriter::close() {
    if (!file_) return;
    std::fflush(file_.get());
    file_.reset();
}

}  // namespace qv::terminal
