#pragma once
// Reader threads for a vendor tool's standard output and standard error. Both poll their pipe so
// that they can give up when asked, even while a stray helper of the tool still holds it open.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/channel.h"
#include "platform/unique_fd.h"

namespace qv::backends::tool_session {

// Either flag set makes a reader stop at its next look (within about 100 ms).
struct ReaderAbandon {
    std::vector<std::shared_ptr<std::atomic<bool>>> flags;
    bool any() const;
};

// Longest stdout line kept; the rest of a longer line is dropped up to its line feed.
inline constexpr std::size_t kMaxToolLineBytes = 1 << 20;
// The stderr text kept from a long-running tool: its last 64 KiB.
inline constexpr std::size_t kStderrTailBytes = 64 * 1024;

// Reads through an 8 KiB buffer, splits at line feeds (a carriage return before one is dropped)
// and sends each line, waiting while the channel is full. Stops at end of file, a read error,
// text that is not UTF-8, a gone receiver or when abandoned; closes the pipe.
void pump_tool_stdout_lines(platform::UniqueFd pipe, platform::Sender<std::string> lines, ReaderAbandon abandon);

// Reads to the end and returns the last kStderrTailBytes (cut at a character boundary); text
// that is not UTF-8 counts as empty. Read errors and abandoning end the reading.
std::string collect_child_stderr(platform::UniqueFd pipe, ReaderAbandon abandon,
                                 std::size_t tail_bytes = kStderrTailBytes);

}  // namespace qv::backends::tool_session