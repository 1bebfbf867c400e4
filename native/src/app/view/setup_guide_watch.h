#pragma once
// When Help > Setup Guide stops standing in for the waveform by itself: samples the user did not
// have when asking for it arrive (a capture started later, a recording loaded, the demo). The
// samples of a capture already running when it was asked for do not end it.

#include <cstdint>
#include <optional>

namespace qv::app::view {

struct SetupGuideWatch {
    std::optional<std::uint64_t> samples;  // the waveform's count at the last frame; none before the first
    bool capture_at_request = false;       // a capture ran when the guide was asked for, and still runs
};

// One frame's look at the main waveform; false when the guide gives way to the waveform.
bool keep_setup_guide_request(SetupGuideWatch& watch, std::uint64_t samples, bool capture_running);

}  // namespace qv::app::view
