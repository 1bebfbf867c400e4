#pragma once
// One retained scan decoded to pin states, and one continuous capture run.

#include <cstdint>
#include <optional>
#include <vector>

#include "model/pin_codes.h"

namespace qv::model {

// Level codes: 0 low, 1 high, 2 driver disabled (Z), 3 unknown (X).
// Drive codes: 0/1 the driven value, 2 driver disabled, 3 no driver data.
inline constexpr std::uint8_t kLevelLow = 0;
inline constexpr std::uint8_t kLevelHigh = 1;
inline constexpr std::uint8_t kLevelZ = 2;
inline constexpr std::uint8_t kLevelUnknown = 3;
inline constexpr std::uint8_t kDriveNone = 3;

struct HistorySample {
    PinCodes levels;  // one level per device pin index; may be shorter
    PinCodes drives;  // empty, or one drive code per pin index
    std::uint64_t index = 0;
    std::uint64_t time_us = 0;

    friend bool operator==(const HistorySample&, const HistorySample&) = default;
};

struct CaptureSegment {
    std::uint64_t start_us = 0;
    std::uint64_t end_us = 0;
    std::optional<std::uint64_t> started_unix_ms;

    friend bool operator==(const CaptureSegment&, const CaptureSegment&) = default;
};

}  // namespace qv::model