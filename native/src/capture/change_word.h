#pragma once
// A change word marks the sample from which a pin held a level and drive code:
// bits 0-1 level, bits 2-3 drive code, bits 4-63 time in microseconds.

#include <cstdint>

namespace qv::capture {

inline constexpr std::uint64_t kChangeWordMaxTime = (std::uint64_t{1} << 60) - 1;

// Drive code of a change word: 0 no driver data, 1 drives 0, 2 drives 1, 3 disabled.
constexpr std::uint8_t drive_code_of(int drive) {
    return (drive < 0 || drive == 3) ? 0 : static_cast<std::uint8_t>(drive + 1);
}

constexpr std::uint64_t make_change_word(std::uint64_t time_us, std::uint8_t drive_code,
                                         std::uint8_t level) {
    const std::uint64_t t = time_us > kChangeWordMaxTime ? kChangeWordMaxTime : time_us;
    return (t << 4) | (static_cast<std::uint64_t>(drive_code & 3) << 2) | (level & 3);
}

constexpr std::uint8_t change_word_level(std::uint64_t w) { return static_cast<std::uint8_t>(w & 3); }
constexpr std::uint8_t change_word_drive(std::uint64_t w) { return static_cast<std::uint8_t>((w >> 2) & 3); }
constexpr std::uint64_t change_word_time(std::uint64_t w) { return w >> 4; }

}  // namespace qv::capture