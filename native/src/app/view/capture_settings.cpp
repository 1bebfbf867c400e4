/*
 * Converts between the stored units, Hz and microseconds, and the MHz and milliseconds that the
 * fields show, and holds typed values to their ranges. The storing direction handles NaN, rounds,
 * limits and casts, in that order, so the cast only sees a value its integer type can hold.
 */
#include "app/view/capture_settings.h"

#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"

#include <algorithm>
#include <cmath>

namespace qv::app::view {

double tck_field_mhz(std::uint32_t tck_hz) { return static_cast<double>(tck_hz) / 1'000'000.0; }

std::uint32_t tck_hz_from_field(double mhz) {
    // NaN compares false with both limits and would reach the cast, which is undefined for it.
    // Infinities and negatives are caught by the comparisons.
    if (std::isnan(mhz)) return TCK_MIN_HZ;
    // A cast alone truncates, so a product just below 15,300,000 would lose one Hz.
    const double hz = std::round(mhz * 1'000'000.0);
    if (hz <= TCK_MIN_HZ) return TCK_MIN_HZ;
    if (hz >= TCK_MAX_HZ) return TCK_MAX_HZ;
    return static_cast<std::uint32_t>(hz);
}

bool apply_tck_enabled(bool link_sets_tck, bool capture_running) { return link_sets_tck && !capture_running; }

std::string tck_applied_log_line(std::uint32_t applied_hz) {
    return "TCK set to " + backends::ftdi_mpsse::format_mhz(applied_hz) + " MHz";
}

double sample_interval_ms(std::uint64_t sample_interval_us) { return static_cast<double>(sample_interval_us) / 1'000.0; }

std::uint64_t sample_interval_from_ms(double ms) {
    if (std::isnan(ms)) return SAMPLE_INTERVAL_MIN_US;
    const double us = std::round(ms * 1'000.0);  // std::round takes halves away from zero
    if (us <= static_cast<double>(SAMPLE_INTERVAL_MIN_US)) return SAMPLE_INTERVAL_MIN_US;
    // A typed value is not held by the drag range: keep to the range the agent's route accepts.
    if (us >= static_cast<double>(SAMPLE_INTERVAL_MAX_US)) return SAMPLE_INTERVAL_MAX_US;
    return static_cast<std::uint64_t>(us);
}

// 0 becomes 1 and 300 becomes 256.
std::uint64_t clamp_scan_batch_size(std::uint64_t scans) { return std::clamp(scans, SCAN_BATCH_MIN, SCAN_BATCH_MAX); }

std::uint64_t clamp_scan_buffer_capacity(std::uint64_t samples) {
    return std::clamp(samples, SCAN_BUFFER_MIN, SCAN_BUFFER_MAX);
}

}  // namespace qv::app::view
