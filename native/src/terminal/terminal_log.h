#pragma once
// The terminal log file: a header line, then one line per received block or sent text,
// "[<ms since 1970>] RX <text>" with CR and LF written as the two characters \r and \n.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv::terminal {

inline constexpr std::string_view kTerminalLogHeader = "# Quellmar Vorn terminal log\n";

enum class TrafficDirection : std::uint8_t { Received = 0, Sent = 1 };

std::string_view traffic_direction_text(TrafficDirection direction);  // "RX", "TX"

// One entry with its line feed.
std::string terminal_log_entry(std::uint64_t now_ms, TrafficDirection direction, std::string_view bytes);

enum class TerminalLogError : std::uint8_t { OpenFailed = 0, FlushFailed = 1 };

struct TerminalLogFailure {
    TerminalLogError kind = TerminalLogError::OpenFailed;
    std::string system_text;  // the operating system's error text
    // "Unable to open terminal log: {error}" or "Unable to flush terminal log: {error}".
    std::string message() const;
};

// An open log behind an 8192-byte buffer; flushed after every entry.
class TerminalLogWriter {
public:
    // Opens for appending (creating the file), writes the header and flushes it.
    static Result<TerminalLogWriter, TerminalLogFailure> start(const std::filesystem::path& path);

    // Write and flush errors are ignored: recording stays on.
    void write_entry(std::uint64_t now_ms, TrafficDirection direction, std::string_view bytes);
    // Writes out the buffer and closes the file, errors ignored.
    void close();

private:
    struct FileCloser {
        void operator()(std::FILE* f) const;
    };
    explicit TerminalLogWriter(std::FILE* file);
    std::unique_ptr<char[]> buffer_;  // declared first: the file is closed before it goes
    std::unique_ptr<std::FILE, FileCloser> file_;
};

}  // namespace qv::terminal
