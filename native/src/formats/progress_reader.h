#pragma once
// A buffered file reader that turns the bytes it delivers into a load percentage
// inside one band of the whole load.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "formats/load_progress.h"

namespace qv::formats {

class ProgressReader {
public:
    static constexpr std::size_t kBufferSize = 8192;

    // One read of the underlying file: bytes placed (0 at end) or the error text.
    using RawRead = std::function<Result<std::size_t, std::string>(std::uint8_t*, std::size_t)>;

    // `pending` are bytes already read ahead. `total` must be at least 1.
    ProgressReader(RawRead file, std::span<const std::uint8_t> pending, std::uint64_t total,
                   std::uint8_t band_start, std::uint8_t band_end, LoadProgress& progress);

    // Bytes placed in `out` (0 at end of file) or the file's error text.
    Result<std::size_t, std::string> read(std::span<std::uint8_t> out);

    // The percentage for `delivered` bytes (exposed for tests).
    static std::uint8_t percent_for(std::uint64_t delivered, std::uint64_t total, std::uint8_t band_start,
                                    std::uint8_t band_end);

private:
    RawRead file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    std::uint64_t total_;
    std::uint64_t delivered_ = 0;
    std::uint8_t band_start_;
    std::uint8_t band_end_;
    LoadProgress& progress_;
};

}  // namespace qv::formats