#pragma once
// The rules of the capture settings and the direct TCK control: what the fields show, what a
// change stores, and when Apply TCK acts.

#include <cstdint>
#include <string>

namespace qv::app::view {

inline constexpr std::uint32_t TCK_MIN_HZ = 1'000'000;
inline constexpr std::uint32_t TCK_MAX_HZ = 24'000'000;
inline constexpr std::uint64_t SAMPLE_INTERVAL_MIN_US = 10;
inline constexpr std::uint64_t SAMPLE_INTERVAL_MAX_US = 60'000'000;
inline constexpr std::uint64_t SCAN_BATCH_MIN = 1, SCAN_BATCH_MAX = 256;
inline constexpr std::uint64_t SCAN_BUFFER_MIN = 1'024, SCAN_BUFFER_MAX = 1'000'000;

// The TCK field shows the stored request in MHz.
double tck_field_mhz(std::uint32_t tck_hz);
// A value the TCK field reports, stored as whole Hz within 1 to 24 MHz (NaN counts as the least).
std::uint32_t tck_hz_from_field(double mhz);

// Apply TCK acts only while the connected link programs its own clock and no capture runs.
bool apply_tck_enabled(bool link_sets_tck, bool capture_running);
// "TCK set to 15.000 MHz": the clock the adapter actually runs.
std::string tck_applied_log_line(std::uint32_t applied_hz);

// The interval fields show milliseconds; a change stores the nearest whole microsecond, halves
// away from zero, from 10 to 60,000,000 (NaN and negative values count as the least).
double sample_interval_ms(std::uint64_t sample_interval_us);
std::uint64_t sample_interval_from_ms(double ms);

// The two sliders keep their values inside their ranges.
std::uint64_t clamp_scan_batch_size(std::uint64_t scans);
std::uint64_t clamp_scan_buffer_capacity(std::uint64_t samples);

}  // namespace qv::app::view
