/*
 * Computes each level from the sample and lane numbers alone, so only the start stamp can differ
 * between runs.
 */
#include "backends/demo/synthetic_capture.h"

namespace qv::backends::demo {
namespace {

constexpr std::uint64_t kBlockSamples = 500;

}  // namespace

std::uint8_t synthetic_level(std::uint64_t sample, std::size_t lane) {
    // Blocks 2, 5, 8 and so on match, so the first one covers samples 1000 to 1499.
    const bool driver_off_block = (sample / kBlockSamples) % 3 == 2;
    if (driver_off_block && lane % 11 == 10) return model::kLevelZ;
    // Sample 5 on lane 9 shifts by 2 and gives 1.
    return static_cast<std::uint8_t>((sample >> (lane % 7)) & 1u);
}

SyntheticCapture generate_synthetic_capture(std::uint64_t started_unix_ms) {
    SyntheticCapture out;
    out.samples.reserve(kSyntheticSamples);
    for (std::uint64_t j = 0; j < kSyntheticSamples; ++j) {
        model::HistorySample sample;
        sample.levels = model::pooled_pin_codes();
        sample.levels.resize(kSyntheticLanes);
        for (std::size_t k = 0; k < kSyntheticLanes; ++k) sample.levels[k] = synthetic_level(j, k);
        sample.index = j;
        sample.time_us = j * kSyntheticSpacingUs;
        out.samples.push_back(std::move(sample));
    }
    // The last sample lies at 99,999 * 500 = 49,999,500 us.
    out.segment = {0, out.samples.back().time_us, started_unix_ms};
    return out;
}

}  // namespace qv::backends::demo
