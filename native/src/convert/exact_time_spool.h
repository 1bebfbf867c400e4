#pragma once
// The exact times of a native source, read in a pass before its samples are handed on and given
// back in order as the samples are: each kept as the varint of its step from the one before, in
// scratch bytes, so a long recording's times take no more memory than a short one's.

#include "convert/conversion_error.h"
#include "convert/integer_text.h"
#include "convert/scratch_bytes.h"

#include <filesystem>

namespace qv::convert {

class ExactTimeSpool {
public:
    // Spills to a scratch file in `folder`; an empty folder keeps every time in memory.
    explicit ExactTimeSpool(std::filesystem::path folder) : bytes_(std::move(folder)) {}

    Converted<base::Unit> add(u128 time_fs);
    // Ends the adding; next() then gives the times from the first.
    Converted<base::Unit> rewind();
    Converted<u128> next();

private:
    ScratchBytes bytes_;
    u128 last_ = 0;
};

}  // namespace qv::convert
