#pragma once
// Deterministic pin waveforms for the simulated boundary register. A level depends only on the
// capture index (how many SAMPLE captures the TAP has made), on simulated microseconds (TCK
// clocks times the clock period) or on the host's monotonic clock in microseconds, the clock the
// product stamps its samples with, so a host-clock generator has timing a test knows exactly.

#include <cstdint>

namespace qv::sim {

enum class GeneratorKind : std::uint8_t { Constant, Clock, Pulse, Counter, Step };
enum class TimeBase : std::uint8_t { Capture, Microsecond, HostClock };

struct PinGenerator {
    GeneratorKind kind = GeneratorKind::Constant;
    TimeBase time_base = TimeBase::Capture;
    int level = 0;             // Constant; also the active level of Pulse
    std::uint64_t period = 2;  // Clock, Pulse
    std::uint64_t width = 1;   // Pulse: active ticks per period
    std::uint64_t offset = 0;  // Clock, Pulse: phase shift in ticks
    int bit = 0;               // Counter: which bit of tick / divider
    std::uint64_t divider = 1; // Counter
    std::uint64_t at = 0;      // Step: first tick at the new level
    int from = 0;              // Step
    int to = 1;                // Step

    int level_at(std::uint64_t capture_index, std::uint64_t time_us, std::uint64_t host_us = 0) const;
};

}  // namespace qv::sim
