/*
 * Turns a snapshot of the capture store's counts into meter ratios, bar widths, strip layout and
 * tooltip text. meter_quantities takes the snapshot, and the other functions work from it or from
 * the ratios without touching the store. The byte arithmetic saturates, so huge counts read as a
 * full meter instead of wrapping to a small one.
 */
#include "waveform/storage_meters.h"

#include "base/saturating.h"

#include <algorithm>
#include <cstdio>

namespace qv::waveform {
namespace {

// 0.7 as the meters have always compared it: a bar at exactly 70 % stays grey.
constexpr double kAmberAbove = 0.7000000179;
// An empty meter still draws a sliver: 3 % of the 50 point bar is 1.5 points.
constexpr double kMinFillShare = 0.03;
constexpr float kRoomForMeters = 560.0f;
constexpr float kReserveWithMeters = 390.0f;
constexpr float kReserveWithoutMeters = 200.0f;
constexpr float kMinTrackWidth = 80.0f;

// The limit must not be 0, as 0 / 0 would give NaN; the budget and limit functions below return at
// least 1 for this reason.
double share(std::uint64_t used, std::uint64_t limit) {
    return std::min(static_cast<double>(used) / static_cast<double>(limit), 1.0);
}

}  // namespace

MeterQuantities meter_quantities(const capture::WaveformHistory& store) {
    const capture::WaveformCacheWriter& w = store.cache_writer();
    // The values are matched to the fields of MeterQuantities by position, so both orders must
    // change together; a swap of two counts would still compile.
    return {store.memory_samples().size(), w.samples_in_flight,     store.watched_pins().size(),
            store.total_change_words(),  w.samples_written,        w.bytes_written,
            w.blocks_in_flight,          store.ram_buffer_mib(),     store.storage_limit_gib(),
            w.configured_limit_bytes,    w.effective_limit_bytes};
}

std::uint64_t ram_in_use_bytes(const MeterQuantities& q) {
    using namespace base;
    // Each sample, held or queued, is charged one byte per watched pin plus 64, and each change
    // word 8 bytes: 1,000 samples of 36 pins with 500 change words give 100,000 + 4,000 = 104,000.
    return sat_add(sat_mul(sat_add(q.memory_samples, q.queued_samples), sat_add(q.watched_pins, 64)),
                   sat_mul(8, q.change_words));
}

std::uint64_t ram_budget_bytes(const MeterQuantities& q) {
    return std::max<std::uint64_t>(base::sat_mul(q.ram_buffer_mib, std::uint64_t{1} << 20), 1);
}

std::uint64_t disk_limit_bytes(const MeterQuantities& q) {
    // The effective limit wins over the configured one, and the GiB setting counts when neither is
    // known.
    const std::uint64_t limit = q.effective_limit_bytes     ? *q.effective_limit_bytes
                                : q.configured_limit_bytes ? *q.configured_limit_bytes
                                                           : base::sat_mul(q.storage_limit_gib, std::uint64_t{1} << 30);
    return std::max<std::uint64_t>(limit, 1);
}

std::uint64_t retained_samples(const MeterQuantities& q) { return base::sat_add(q.queued_samples, q.samples_written); }

MeterRatios meter_ratios(const MeterQuantities& q) {
    return {share(ram_in_use_bytes(q), ram_budget_bytes(q)), share(q.bytes_written, disk_limit_bytes(q))};
}

float meter_fill_width(double ratio) {
    return static_cast<float>(kMeterBarWidth * std::max(std::min(ratio, 1.0), kMinFillShare));
}

bool meter_fill_is_amber(double ratio) { return ratio > kAmberAbove; }

StripReservation strip_reservation(float available_width, const MeterRatios& ratios, bool cache_failed) {
    // A meter in the amber range or a failed cache brings the meters up even on a narrow strip.
    const bool meters = available_width >= kRoomForMeters || ratios.ram > kAmberAbove ||
                        ratios.disk > kAmberAbove || cache_failed;
    const float reserved = meters ? kReserveWithMeters : kReserveWithoutMeters;
    // A width of 500 without meters leaves a 300 point track. A width of 420 with meters would
    // leave 30, so the track is held at 80 and, with the reservation, exceeds the available width.
    return {reserved, meters, std::max(available_width - reserved, kMinTrackWidth)};
}

std::string meter_tooltip(const MeterQuantities& q, const std::optional<std::string>& cache_failure_notice) {
    constexpr double kMb = 1024.0 * 1024.0;
    constexpr double kGb = kMb * 1024.0;
    char buffer[320];
    std::snprintf(buffer, sizeof buffer,
                  "Capture buffer\nRAM      %.1f / %.1f MB\nStorage  %.2f / %.2f GB\n%llu retained samples\n%llu "
                  "queued writes",
                  static_cast<double>(ram_in_use_bytes(q)) / kMb, static_cast<double>(ram_budget_bytes(q)) / kMb,
                  static_cast<double>(q.bytes_written) / kGb, static_cast<double>(disk_limit_bytes(q)) / kGb,
                  static_cast<unsigned long long>(retained_samples(q)),
                  static_cast<unsigned long long>(q.queued_writes));
    std::string text = buffer;
    // Appended outside the fixed buffer, so a long notice is not cut.
    if (cache_failure_notice) text += "\n\n" + *cache_failure_notice;
    return text;
}

}  // namespace qv::waveform
