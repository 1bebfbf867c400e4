#pragma once
// The exact times of a native source, read in a pass before its samples and given back in order
// as the samples are: each kept as the varint of its step from the one before, in memory up to a
// few MiB and past that in a nameless scratch file, so a long recording's times take no more
// memory than a short one's.

#include "convert/conversion_error.h"
#include "convert/integer_text.h"
#include "platform/spool_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace qv::convert {

class ExactTimeSpool {
public:
    // Spills to a scratch file in `folder`; an empty folder keeps every time in memory.
    explicit ExactTimeSpool(std::filesystem::path folder) : folder_(std::move(folder)) {}

    Converted<base::Unit> add(u128 time_fs);
    // Ends the adding; next() then gives the times from the first.
    Converted<base::Unit> rewind();
    Converted<u128> next();

private:
    Converted<base::Unit> spill();
    Converted<base::Unit> refill();

    std::filesystem::path folder_;
    std::optional<platform::SpoolFile> spool_;
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;           // next byte of bytes_ to read
    std::uint64_t spooled_ = 0;    // bytes written to the scratch file
    std::uint64_t read_from_ = 0;  // next byte of the scratch file to read
    u128 last_ = 0;
};

}  // namespace qv::convert
