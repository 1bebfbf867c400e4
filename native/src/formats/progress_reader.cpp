/*
 * Passes a file's bytes on through a buffer and reports progress after each read that delivers
 * some. Bytes the caller had already taken from the file are placed in the buffer first, so they
 * are delivered before the file is read again. They count towards the total like the rest.
 */
#include "formats/progress_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/saturating.h"

namespace qv::formats {

ProgressReader::ProgressReader(RawRead file, std::span<const std::uint8_t> pending, std::uint64_t total,
                               std::uint8_t band_start, std::uint8_t band_end, LoadProgress& progress)
    : file_(std::move(file)),
      buffer_(kBufferSize),
      total_(std::max<std::uint64_t>(total, 1)),
      band_start_(band_start),
      band_end_(band_end),
      progress_(progress) {
    const std::size_t n = std::min(pending.size(), buffer_.size());
    if (n > 0) std::memcpy(buffer_.data(), pending.data(), n);
    filled_ = n;
}

// For 50 of 200 bytes in the band 20 to 60 the offset is 50 * 40 / 200 = 10, giving 30. The
// 128-bit product cannot overflow. total must not be 0, which the constructor ensures by raising
// it to at least 1.
std::uint8_t ProgressReader::percent_for(std::uint64_t delivered, std::uint64_t total, std::uint8_t band_start,
                                         std::uint8_t band_end) {
    const std::uint64_t counted = std::min(delivered, total);
    const std::uint64_t span = band_end >= band_start ? band_end - band_start : 0;
    const auto offset = static_cast<std::uint64_t>(static_cast<unsigned __int128>(counted) * span / total);
    std::uint64_t percent = band_start + offset;
    percent = std::min<std::uint64_t>(percent, band_end);
    percent = std::min<std::uint64_t>(percent, 100);
    return static_cast<std::uint8_t>(percent);
}

Result<std::size_t, std::string> ProgressReader::read(std::span<std::uint8_t> out) {
    std::size_t n = 0;
    // Large requests bypass the buffer, but only once it is drained; otherwise newer bytes would
    // overtake those still waiting.
    if (position_ == filled_ && out.size() >= buffer_.size()) {
        auto got = file_(out.data(), out.size());
        if (!got) return got;
        n = *got;
    } else {
        if (position_ == filled_) {
            auto got = file_(buffer_.data(), buffer_.size());
            // A failed refill returns before position_ and filled_ change, so the buffer still
            // counts as drained.
            if (!got) return got;
            position_ = 0;
            filled_ = *got;
        }
        // May deliver less than asked for, because one call never joins leftover bytes with a new
        // refill.
        n = std::min(out.size(), filled_ - position_);
        if (n > 0) std::memcpy(out.data(), buffer_.data() + position_, n);
        position_ += n;
    }
    delivered_ = base::sat_add(delivered_, n);
    if (n == 0) return n;
    progress_.report(percent_for(delivered_, total_, band_start_, band_end_));
    return n;
}

}  // namespace qv::formats
