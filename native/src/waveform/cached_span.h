#pragma once
// The part of the recording whose samples the store keeps only in its disk cache. The lanes are
// drawn from the change lists, which describe the samples in memory, so that part would be drawn
// as lanes without a change; the plot marks it instead.

#include "capture/waveform_history.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::waveform {

struct TimeSpanUs {
    std::uint64_t from_us = 0;
    std::uint64_t to_us = 0;  // exclusive

    friend bool operator==(const TimeSpanUs&, const TimeSpanUs&) = default;
};

// From the recording's start to the first sample in memory; none while the cache holds nothing.
std::optional<TimeSpanUs> cached_only_span(const capture::WaveformHistory& store);

inline constexpr std::string_view kCachedOnlyLabel = "Older samples are in the disk cache and not drawn";

}  // namespace qv::waveform
