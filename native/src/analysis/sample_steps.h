#pragma once
// How the host timestamps of consecutive retained samples step: the forward steps with the
// shortest and the longest, the repeated times and the steps back. The proof checks and the
// I/O demo analysis judge a capture's timing by the same count.

#include <cstdint>
#include <optional>
#include <span>

#include "model/history_sample.h"

namespace qv::analysis {

struct SampleSteps {
    std::uint64_t forward = 0;
    std::optional<std::uint64_t> min_us;  // the shortest forward step
    std::optional<std::uint64_t> max_us;  // the longest forward step
    std::uint64_t repeats = 0;            // a time equal to the one before
    std::uint64_t backwards = 0;
};

SampleSteps sample_steps(std::span<const model::HistorySample> rows);

}  // namespace qv::analysis
