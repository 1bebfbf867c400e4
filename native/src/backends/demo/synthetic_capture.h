#pragma once
// The synthetic capture: a waveform source beside the cable backends and the recordings. It
// makes the same 100,000 samples on 32 lanes on every run, from the bits of the sample index,
// for the demo without a board and the UI benchmark.

#include "model/history_sample.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::backends::demo {

// The source label a synthetic waveform carries wherever it is shown or reported.
inline constexpr const char* kSyntheticSource = "generated-test";
// The device entry the demo adds or reuses.
inline constexpr const char* kDemoDeviceId = "onboarding-demo";

inline constexpr std::size_t kSyntheticSamples = 100'000;
inline constexpr std::size_t kSyntheticLanes = 32;
inline constexpr std::uint64_t kSyntheticSpacingUs = 500;

// Lane k of sample j: bit (k mod 7) of j, except that lanes 10 and 21 read 2 (driver disabled)
// in every third block of 500 samples.
std::uint8_t synthetic_level(std::uint64_t sample, std::size_t lane);

struct SyntheticCapture {
    std::vector<model::HistorySample> samples;
    model::CaptureSegment segment;  // the one capture run, stamped with the wall clock
};

// Generates every sample into one buffer reserved at once. `started_unix_ms` stamps the segment.
SyntheticCapture generate_synthetic_capture(std::uint64_t started_unix_ms);

}  // namespace qv::backends::demo
