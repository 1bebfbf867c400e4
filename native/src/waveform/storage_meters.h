#pragma once
// The navigation strip's RAM and disk meters: what the capture store holds against its budgets,
// how full each bar is drawn, when the strip makes room for the meters, and their tooltip.

#include "capture/waveform_history.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qv::waveform {

// The store's counts the meters are drawn from.
struct MeterQuantities {
    std::uint64_t memory_samples = 0;     // raw samples held in RAM
    std::uint64_t queued_samples = 0;     // samples in blocks queued to the cache writer
    std::uint64_t watched_pins = 0;
    std::uint64_t change_words = 0;       // over all pins
    std::uint64_t samples_written = 0;    // to the disk cache
    std::uint64_t bytes_written = 0;
    std::uint64_t queued_writes = 0;      // blocks not yet reported written
    std::uint64_t ram_buffer_mib = 0;
    std::uint64_t storage_limit_gib = 0;
    std::optional<std::uint64_t> configured_limit_bytes;
    std::optional<std::uint64_t> effective_limit_bytes;
};

MeterQuantities meter_quantities(const capture::WaveformHistory& store);

// Byte figures, saturating; budgets and limits are at least 1.
std::uint64_t ram_in_use_bytes(const MeterQuantities& q);
std::uint64_t ram_budget_bytes(const MeterQuantities& q);
std::uint64_t disk_limit_bytes(const MeterQuantities& q);
std::uint64_t retained_samples(const MeterQuantities& q);

// min(in use ÷ budget, 1) of each meter.
struct MeterRatios {
    double ram = 0.0;
    double disk = 0.0;
};
MeterRatios meter_ratios(const MeterQuantities& q);

inline constexpr float kMeterBarWidth = 50.0f;
// A bar's fill: at least 3 % of the bar, amber above 70 %.
float meter_fill_width(double ratio);
bool meter_fill_is_amber(double ratio);

// What the strip leaves beside its track: 390 points with the meters, which it shows whenever
// there is room (560 points) or storage needs attention; else 200 without them.
struct StripReservation {
    float reserved = 0.0f;
    bool show_meters = false;
    float track_width = 0.0f;  // never below 80
};
StripReservation strip_reservation(float available_width, const MeterRatios& ratios, bool cache_failed);

// "Capture buffer\nRAM      1.5 / 512.0 MB\n...", the failure notice after a blank line.
std::string meter_tooltip(const MeterQuantities& q, const std::optional<std::string>& cache_failure_notice);

}  // namespace qv::waveform
