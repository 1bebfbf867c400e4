#pragma once
// Reading and writing an open descriptor (a pipe or a file of our own), again after
// interruptions and short transfers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

// Writes every byte; a write that makes no progress fails with EIO.
Status<IoError> write_all(int fd, std::string_view bytes);

enum class PipeReadOutcome : std::uint8_t {
    Bytes,    // `size` bytes arrived
    Nothing,  // none within the wait (or the wait was interrupted): ask again
    End,      // end of file, or the descriptor failed
};

struct PipeRead {
    PipeReadOutcome outcome = PipeReadOutcome::End;
    std::size_t size = 0;
};

// Waits at most `wait` for bytes and reads what is there.
PipeRead read_within(int fd, std::span<char> buffer, std::chrono::milliseconds wait);

}  // namespace qv::platform
