#pragma once
// The samples of a native source read in one pass and handed on after it, once the pass has
// found the header and which times hold: each kept as its own time (when it has a usable one)
// and the changes of its states from the sample before, in scratch bytes, so a long recording
// takes no more memory than a short one and its text is parsed once.

#include "convert/conversion_error.h"
#include "convert/integer_text.h"
#include "convert/scratch_bytes.h"

#include <filesystem>
#include <optional>
#include <string>

namespace qv::convert {

struct SpooledSample {
    std::optional<u128> time_fs;  // none: the sample's own time is not used or not usable
    std::string states;
};

class SampleSpool {
public:
    // Spills to a scratch file in `folder`; an empty folder keeps every sample in memory.
    explicit SampleSpool(std::filesystem::path folder) : bytes_(std::move(folder)) {}

    Converted<base::Unit> add(std::optional<u128> time_fs, const std::string& states);
    // Ends the adding; next() then gives the samples from the first.
    Converted<base::Unit> rewind();
    // The next sample; its states replace `sample.states`, whose storage is reused.
    Converted<base::Unit> next(SpooledSample& sample);

private:
    ScratchBytes bytes_;
    std::string last_states_;
    u128 last_time_ = 0;
};

}  // namespace qv::convert
