#pragma once
// A complete block of retained samples as the capture store keeps it: in memory until its
// cache block file is known good, then read back from that file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "model/history_sample.h"

namespace qv::model {

using SharedSamples = std::shared_ptr<const std::vector<HistorySample>>;

struct CachedBlock {
    enum class State { InFlight, Written, WriteFailed };
    std::filesystem::path path;
    std::uint64_t sample_count = 0;
    State state = State::InFlight;
    // Held until the file is known good; stays for a block whose write failed.
    SharedSamples samples;
};

}  // namespace qv::model
