/*
 * Collects bytes in one buffer that can overflow into a scratch file, then uses the same buffer as
 * the window for reading them back. Writers put bytes and call settle() between records; rewind()
 * switches to reading, and have() must bring in enough bytes before the get calls, which do not
 * refill.
 */
#include "convert/scratch_bytes.h"

#include <algorithm>

namespace qv::convert {
namespace {

// Bytes held in memory before they go to the scratch file, and read back at a time.
constexpr std::size_t kHeldBytes = std::size_t{4} << 20;

}  // namespace

ConversionError scratch_unreadable() { return ConversionError("Unable to read the converter's scratch file"); }

void ScratchBytes::put_varint(u128 value) {
    // The low seven bits go first and the high bit says more follow: 300 becomes 0xAC 0x02.
    while (value >= 0x80) {
        bytes_.push_back(static_cast<std::uint8_t>(value) | 0x80);
        value >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(value));
}

Converted<base::Unit> ScratchBytes::settle() {
    return bytes_.size() >= kHeldBytes && !folder_.empty() ? spill() : base::ok_unit();
}

Converted<base::Unit> ScratchBytes::spill() {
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

Converted<base::Unit> ScratchBytes::rewind() {
    at_ = 0;
    read_from_ = 0;
    // Once a file exists the tail must follow it there, so reading starts from an empty buffer.
    // Without a file the buffer already holds everything and is read in place.
    if (spool_ && !bytes_.empty())
        if (auto spilled = spill(); !spilled) return spilled;
    return base::ok_unit();
}

Converted<base::Unit> ScratchBytes::have(std::size_t count) {
    // Running short at the end is still a success here; the caller finds out from in_hand().
    if (!spool_ || in_hand() >= count || read_from_ == spooled_) return base::ok_unit();
    // What is left of the buffer moves to its front; the scratch file is read on behind it.
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ = 0;
    // Reads ahead by at least kHeldBytes to keep file reads few, but not past what was written.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(kHeldBytes, count), spooled_ - read_from_));
    const std::size_t kept = bytes_.size();
    bytes_.resize(kept + wanted);
    if (!spool_->read_at(read_from_, std::span(bytes_).subspan(kept)))
        return base::err(scratch_unreadable().with_cause(spool_->error().text()));
    read_from_ += wanted;
    return base::ok_unit();
}

std::optional<u128> ScratchBytes::get_varint() {
    u128 value = 0;
    for (unsigned shift = 0; at_ < bytes_.size(); shift += 7) {
        const std::uint8_t byte = bytes_[at_++];
        // Shifting a 128-bit value by 128 or more is undefined, so an overlong varint loses those
        // bits while its bytes are still consumed.
        if (shift < 128) value |= static_cast<u128>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
}

// The view points into bytes_ and holds only until the next have(), which may move or overwrite
// them. A size beyond the bytes in hand is cut to them.
std::string_view ScratchBytes::get_text(std::size_t size) {
    size = std::min(size, in_hand());
    const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + at_), size);
    at_ += size;
    return text;
}

}  // namespace qv::convert
