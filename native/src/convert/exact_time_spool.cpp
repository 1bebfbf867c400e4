#include "convert/exact_time_spool.h"

#include <algorithm>

namespace qv::convert {
namespace {

// Bytes held in memory before they go to the scratch file, and read back at a time.
constexpr std::size_t kHeldBytes = std::size_t{4} << 20;
constexpr std::size_t kMostVarint = 19;  // 128 bits at 7 a byte

ConversionError spool_unreadable(const platform::SpoolFile& spool) {
    return ConversionError("Unable to read the converter's scratch file").with_cause(spool.error().text());
}

}  // namespace

Converted<base::Unit> ExactTimeSpool::add(u128 time_fs) {
    // The step wraps when times fall back; next() wraps it back the same way.
    u128 step = time_fs - last_;
    last_ = time_fs;
    while (step >= 0x80) {
        bytes_.push_back(static_cast<std::uint8_t>(step) | 0x80);
        step >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(step));
    return bytes_.size() >= kHeldBytes && !folder_.empty() ? spill() : base::ok_unit();
}

Converted<base::Unit> ExactTimeSpool::spill() {
    if (!spool_) {
        auto made = platform::SpoolFile::create(folder_);
        if (!made) return base::err(ConversionError("Unable to create the converter's scratch file").with_cause(made.error().text()));
        spool_.emplace(std::move(*made));
    }
    if (!spool_->append(bytes_))
        return base::err(ConversionError("Unable to write the converter's scratch file").with_cause(spool_->error().text()));
    spooled_ += bytes_.size();
    bytes_.clear();
    return base::ok_unit();
}

Converted<base::Unit> ExactTimeSpool::rewind() {
    last_ = 0;
    at_ = 0;
    read_from_ = 0;
    if (!spool_) return base::ok_unit();
    if (!bytes_.empty())
        if (auto spilled = spill(); !spilled) return spilled;
    return base::ok_unit();
}

// Moves what is left of the buffer to its front and reads on from the scratch file behind it.
Converted<base::Unit> ExactTimeSpool::refill() {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ = 0;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kHeldBytes, spooled_ - read_from_));
    const std::size_t kept = bytes_.size();
    bytes_.resize(kept + wanted);
    if (!spool_->read_at(read_from_, std::span(bytes_).subspan(kept))) return base::err(spool_unreadable(*spool_));
    read_from_ += wanted;
    return base::ok_unit();
}

Converted<u128> ExactTimeSpool::next() {
    if (spool_ && bytes_.size() - at_ < kMostVarint && read_from_ < spooled_)
        if (auto filled = refill(); !filled) return base::err(std::move(filled.error()));
    u128 step = 0;
    for (unsigned shift = 0; at_ < bytes_.size(); shift += 7) {
        const std::uint8_t byte = bytes_[at_++];
        if (shift < 128) step |= static_cast<u128>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            last_ += step;
            return last_;
        }
    }
    return fail("Unable to read the converter's scratch file");
}

}  // namespace qv::convert
