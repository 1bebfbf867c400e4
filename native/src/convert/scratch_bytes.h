#pragma once
// Bytes a converter pass writes once and a later step reads back once, in order: held in memory
// up to a few MiB and past that in a nameless scratch file, so what a long source keeps aside
// takes no more memory than a short one's.

#include "convert/conversion_error.h"
#include "convert/integer_text.h"
#include "platform/spool_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::convert {

class ScratchBytes {
public:
    // Spills to a scratch file in `folder`; an empty folder keeps every byte in memory.
    explicit ScratchBytes(std::filesystem::path folder) : folder_(std::move(folder)) {}

    void put(std::uint8_t byte) { bytes_.push_back(byte); }
    void put_varint(u128 value);
    void put_text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    // Called between records: past the memory share, what is held goes to the scratch file.
    Converted<base::Unit> settle();

    // Ends the writing; the reads then start from the first byte.
    Converted<base::Unit> rewind();
    // At least `count` bytes in hand from the read position, or all that are left.
    Converted<base::Unit> have(std::size_t count);
    // The bytes in hand from the read position.
    std::size_t in_hand() const { return bytes_.size() - at_; }
    std::uint8_t get() { return bytes_[at_++]; }
    // None when the bytes in hand end inside it.
    std::optional<u128> get_varint();
    std::string_view get_text(std::size_t size);

    // The longest varint put_varint writes: 128 bits at 7 a byte.
    static constexpr std::size_t kMostVarint = 19;

private:
    Converted<base::Unit> spill();

    std::filesystem::path folder_;
    std::optional<platform::SpoolFile> spool_;
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;           // next byte of bytes_ to read
    std::uint64_t spooled_ = 0;    // bytes written to the scratch file
    std::uint64_t read_from_ = 0;  // next byte of the scratch file to read
};

// The refusal of scratch bytes that end before what was written into them.
ConversionError scratch_unreadable();

}  // namespace qv::convert
