/*
 * Turns a tick count and a fixed waveform description into a pin level of 0 or 1, keeping no state
 * between calls.
 */
#include "pin_generator.h"

namespace qv::sim {

int PinGenerator::level_at(std::uint64_t capture_index, std::uint64_t time_us, std::uint64_t host_us) const {
    std::uint64_t t = capture_index;
    if (time_base == TimeBase::Microsecond) t = time_us;
    if (time_base == TimeBase::HostClock) t = host_us;
    switch (kind) {
        case GeneratorKind::Constant:
            return level ? 1 : 0;
        case GeneratorKind::Clock: {
            // A period below 2 is raised to 2 so both half-periods exist; period 4 gives 0, 0, 1,
            // 1.
            const std::uint64_t p = period < 2 ? 2 : period;
            return ((t + offset) % p) >= p / 2 ? 1 : 0;
        }
        case GeneratorKind::Pulse: {
            const std::uint64_t p = period == 0 ? 1 : period;
            // Adding p before subtracting keeps the unsigned sum from wrapping; with period 10,
            // offset 3 and width 2, ticks 3 and 4 are active.
            const bool active = ((t + p - offset % p) % p) < width;
            const int active_level = level ? 1 : 0;
            return active ? active_level : 1 - active_level;
        }
        case GeneratorKind::Counter: {
            const std::uint64_t d = divider == 0 ? 1 : divider;
            const int b = bit < 0 ? 0 : (bit > 63 ? 63 : bit);
            return static_cast<int>(((t / d) >> b) & 1u);
        }
        case GeneratorKind::Step:
            return (t < at ? from : to) ? 1 : 0;
    }
    return 0;
}

}  // namespace qv::sim
