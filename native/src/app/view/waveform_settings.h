#pragma once
// The Waveform settings page's figures: how many pins a sample carries, how fast the disk cache
// fills, how long the storage limit lasts, and the steps of its two budget rows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/jtag_device.h"

namespace qv::app::view {

inline constexpr std::uint64_t kRamBufferMinMib = 128, kRamBufferMaxMib = 8192, kRamBufferStepMib = 256;
inline constexpr std::uint64_t kStorageLimitMinGib = 1, kStorageLimitMaxGib = 2048;

// Visible pins of the selected device that can carry a waveform (none without a device).
std::uint64_t selected_signal_pin_count(const std::vector<model::JtagDevice>& devices, std::size_t selected_index);
// ⌈n / 4⌉ + 16: the uncompressed size of one retained sample.
std::uint64_t bytes_per_sample(std::uint64_t pins);
// Measured once 1000 samples are cached, within 0.01..1; 1.0 before.
double compression_ratio(std::uint64_t cached_samples, std::uint64_t cached_bytes, std::uint64_t bytes_per_sample);
// Bytes per second written to the disk cache.
double cache_write_rate(double ratio, std::uint64_t sample_interval_us, std::uint64_t bytes_per_sample);

// "n/a", "42.5 s", "1.5 min", "2.0 h", "44.2 d".
std::string format_duration_estimate(double seconds);

// The RAM row: −/+ move by 256 MiB, and the value always ends within 128..8192.
std::uint64_t ram_buffer_after(std::uint64_t mib, bool minus, bool plus);
// The storage row: − (above 0) and + by 1 GiB, then 0 becomes 1 and the value stops at 2048.
std::uint64_t storage_limit_after(std::uint64_t gib, bool minus, bool plus);

// Bytes of the limit that can be used: the limit, or 90 % of the free space when that is less.
double usable_storage_bytes(std::uint64_t limit_gib, std::optional<std::uint64_t> free_bytes);

// The capacity line under the budget rows, and whether it is green (a day or more fits).
struct CapacityLine {
    std::string text;
    bool enough_for_a_day = false;
};
CapacityLine capacity_line(bool chinese, std::uint64_t limit_gib, std::uint64_t free_bytes, double write_rate, double ratio);
// The storage row's hover text: how long the limit (or the free space, when less) lasts.
std::string storage_limit_hover(bool chinese, std::uint64_t limit_gib, std::optional<std::uint64_t> free_bytes,
                                std::uint64_t pins, std::uint64_t sample_interval_us, double write_rate, double ratio);

// The RAM bar: its fill and "RAM {used} / {limit} MB -> SSD cache {cache} MB".
struct RamBar {
    double fraction = 0.0;
    std::string text;
};
struct RamFigures {
    std::uint64_t retained_samples = 0, watched_pins = 0, change_words = 0, queued_samples = 0;
    std::uint64_t ram_buffer_mib = 0, cached_bytes = 0;
};
RamBar ram_bar(bool chinese, const RamFigures& figures);

// "SSD cache: {blocks} blocks / {writes} writes + {queued} queued / {samples} samples".
std::string cache_summary_line(std::uint64_t cached_samples, std::uint64_t queued_samples, std::uint64_t block_samples,
                               std::uint64_t writes, std::uint64_t queued_blocks);

}  // namespace qv::app::view
