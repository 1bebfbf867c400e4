#pragma once
// The package waveform view's activity strips: one byte per pixel column of a signal's retained
// samples, and the cache that recomputes them at most ten times a second while samples arrive.

#include "app/cpu/cpu_capture_store.h"
#include "app/cpu/cpu_package_state.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::app {

// Bits of a strip column.
inline constexpr std::uint8_t STRIP_FIRST_HIGH = 1;  // level of the column's first sample
inline constexpr std::uint8_t STRIP_LAST_HIGH = 2;   // level of its last sample
inline constexpr std::uint8_t STRIP_SAW_LOW = 4;
inline constexpr std::uint8_t STRIP_SAW_HIGH = 8;

inline constexpr std::size_t STRIP_CACHE_ENTRIES = 32;
inline constexpr std::chrono::milliseconds STRIP_REBUILD_INTERVAL{100};

// min(retained, pixels) columns, each over its share of the retained samples, oldest first.
// A signal beyond the store's gives no strip; a position outside the sample buffer ends it.
std::vector<std::uint8_t> compute_activity_strip(const CpuCaptureStore& store, std::size_t signal, std::uint32_t pixels);

// The strip from the cache, computed when missing. The whole cache is dropped (zero-filled)
// once new samples arrived and its 100 ms have passed; the 33rd entry evicts the oldest.
const std::vector<std::uint8_t>& cached_activity_strip(CpuStripCache& cache, const CpuCaptureStore& store, std::size_t signal,
                                                       std::uint32_t pixels, std::chrono::steady_clock::time_point now);

}  // namespace qv::app
