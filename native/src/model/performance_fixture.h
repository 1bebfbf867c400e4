#pragma once
// The built-in benchmark device: 32 observe-only pins that the window starts with and that the
// synthetic benchmark waveform is generated for.

#include <cstddef>

#include "model/jtag_device.h"

namespace qv::model {

inline constexpr std::size_t kPerformanceFixturePins = 32;

// A new "UI Performance Benchmark (100k x 32)" device. Pin n is PERF_LANE_nn, number n, port PAn
// below 16 and PB(n-16) from 16, directions in turn input, output, bidir, clock, BSR cell n.
JtagDevice build_performance_fixture();

}  // namespace qv::model
