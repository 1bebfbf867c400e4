/*
 * Does the arithmetic behind the waveform storage settings and turns it into display text. Pins
 * give bytes per sample, cached data gives a compression ratio, and both with the sample interval
 * give a write rate, which capacity_line and storage_limit_hover divide into the usable space.
 * Sizes use saturating arithmetic, so extreme settings stop at the type's limit instead of
 * wrapping. A ratio of exactly 1.0 is shown as an uncompressed estimate.
 */
#include "app/view/waveform_settings.h"

#include "base/fixed_decimals.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/saturating.h"
#include "i18n/translate.h"

namespace qv::app::view {
namespace {

constexpr double kMib = 1048576.0;

std::string percent_note(double ratio) { return base::fixed_decimals(ratio * 100.0, 1); }

}  // namespace

std::uint64_t selected_signal_pin_count(const std::vector<model::JtagDevice>& devices, std::size_t selected_index) {
    if (devices.empty()) return 0;
    // An index past the end falls back to the last device.
    const auto& device = devices[std::min(selected_index, devices.size() - 1)];
    return static_cast<std::uint64_t>(std::count_if(device.pins.begin(), device.pins.end(), [](const model::Pin& pin) {
        return pin.visible && model::direction_is_signal(pin.direction);
    }));
}

// Four pins share a byte, rounded up, plus 16 fixed bytes: 10 pins give 3 + 16 = 19. Adding the
// remainder separately avoids the overflow that pins + 3 could have.
std::uint64_t bytes_per_sample(std::uint64_t pins) { return pins / 4 + (pins % 4 != 0 ? 1 : 0) + 16; }

double compression_ratio(std::uint64_t cached_samples, std::uint64_t cached_bytes, std::uint64_t bytes_per_sample) {
    // Under 1000 samples there is no measured ratio yet; 1.0 makes the callers assume no
    // compression.
    if (cached_samples < 1000) return 1.0;
    const auto raw = static_cast<double>(base::sat_mul(cached_samples, bytes_per_sample));
    // 10,000 samples of 19 bytes are 190,000 raw bytes, so 47,500 cached bytes give 0.25. The
    // inner max prevents a division by zero.
    return std::clamp(static_cast<double>(cached_bytes) / std::max(raw, 1.0), 0.01, 1.0);
}

// Bytes per second: ratio 0.25, 1000 us and 19 bytes give 0.25 * 1000 * 19 = 4750. An interval of
// 0 counts as 1 us.
double cache_write_rate(double ratio, std::uint64_t sample_interval_us, std::uint64_t bytes_per_sample) {
    return ratio * (1'000'000.0 / static_cast<double>(std::max<std::uint64_t>(sample_interval_us, 1))) *
           static_cast<double>(bytes_per_sample);
}

std::string format_duration_estimate(double seconds) {
    if (std::isnan(seconds) || std::isinf(seconds) || seconds < 0.0) return "n/a";
    if (seconds < 60.0) {
        char text[64];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // value, so times under a minute are not rounded to one decimal.
        auto end = std::to_chars(text, text + sizeof text, seconds + 0.0).ptr;  // +0.0 turns -0 into 0
        return std::string(text, end) + " s";
    }
    if (seconds < 3600.0) return base::fixed_decimals(seconds / 60.0, 1) + " min";
    if (seconds < 86400.0) return base::fixed_decimals(seconds / 3600.0, 1) + " h";
    return base::fixed_decimals(seconds / 86400.0, 1) + " d";
}

std::uint64_t ram_buffer_after(std::uint64_t mib, bool minus, bool plus) {
    // Saturation matters here: a wrapped subtraction would be huge, and the clamp would turn it
    // into the maximum.
    if (minus) mib = base::sat_sub(mib, kRamBufferStepMib);
    if (plus) mib = base::sat_add(mib, kRamBufferStepMib);
    return std::clamp(mib, kRamBufferMinMib, kRamBufferMaxMib);
}

std::uint64_t storage_limit_after(std::uint64_t gib, bool minus, bool plus) {
    if (minus && gib > 0) --gib;
    if (plus) gib = base::sat_add(gib, 1);
    // The limit never ends at zero, whether it came in as 0 or was stepped down to it.
    return gib == 0 ? 1 : std::min(gib, kStorageLimitMaxGib);
}

// Only 90% of the free space counts: 100 GB free under a larger limit gives 90 GB. When the free
// space is unknown, the limit stands alone.
double usable_storage_bytes(std::uint64_t limit_gib, std::optional<std::uint64_t> free_bytes) {
    const auto limit = static_cast<double>(base::sat_mul(limit_gib, std::uint64_t{1} << 30));
    return free_bytes ? std::min(limit, 0.9 * static_cast<double>(*free_bytes)) : limit;
}

CapacityLine capacity_line(bool chinese, std::uint64_t limit_gib, std::uint64_t free_bytes, double write_rate, double ratio) {
    // The floor of 1 byte per second keeps the division finite when nothing is being written. A 1
    // GiB limit with ample free space at 4750 bytes per second lasts about 226,050 s, shown as 2.6
    // d.
    const double seconds = usable_storage_bytes(limit_gib, free_bytes) / std::max(write_rate, 1.0);
    const double per_day = write_rate * 86400.0;
    const std::string note = ratio < 1.0 ? "  |  measured compression " + percent_note(ratio) + "%"
                                         : std::string(i18n::translate(chinese, "  |  conservative uncompressed estimate"));
    // The second member tells whether the estimate covers at least 24 hours.
    return {i18n::translate_fill(chinese,
                                 "Estimated capacity {estimated_seconds}  |  limit {storage_limit_gib} GB  |  24 h needs "
                                 "{day_need} GB  |  SSD free {ssd_free} GB{note}",
                                 {{"estimated_seconds", format_duration_estimate(seconds)},
                                  {"storage_limit_gib", limit_gib},
                                  {"day_need", base::fixed_decimals(per_day / 1e9, 1)},
                                  {"ssd_free", base::fixed_decimals(static_cast<double>(free_bytes) / 1e9, 1)},
                                  {"note", note}}),
            seconds >= 86400.0};
}

// Pins and interval are only printed; the duration comes from write_rate, so the caller must
// derive that rate from the same values.
std::string storage_limit_hover(bool chinese, std::uint64_t limit_gib, std::optional<std::uint64_t> free_bytes,
                                std::uint64_t pins, std::uint64_t sample_interval_us, double write_rate, double ratio) {
    const double seconds = usable_storage_bytes(limit_gib, free_bytes) / std::max(write_rate, 1.0);
    const std::string note =
        ratio < 1.0 ? "Estimated from the measured " + percent_note(ratio) + "% compression ratio."
                    : std::string(i18n::translate(chinese, "Conservative estimate before compression is measured."));
    return i18n::translate_fill(chinese, "At {selected_pin_count} pins and {ms} ms/sample: about {estimated_seconds}. {note}",
                                {{"selected_pin_count", pins},
                                 {"ms", base::fixed_decimals(static_cast<double>(sample_interval_us) / 1000.0, 3)},
                                 {"estimated_seconds", format_duration_estimate(seconds)},
                                 {"note", note}});
}

RamBar ram_bar(bool chinese, const RamFigures& f) {
    using base::sat_add;
    using base::sat_mul;
    // At least 1, because the fraction divides by it.
    const std::uint64_t limit = std::max<std::uint64_t>(sat_mul(f.ram_buffer_mib, std::uint64_t{1} << 20), 1);
    // Estimates bytes: each retained or queued sample costs one byte per watched pin plus 64, and
    // each change word costs 8. With 10 pins, 1000 retained, 500 change words and 100 queued, that
    // is 10,000 + 64,000 + 4,000 + 7,400 = 85,400.
    std::uint64_t used = sat_mul(f.retained_samples, f.watched_pins);
    used = sat_add(used, sat_mul(64, f.retained_samples));
    used = sat_add(used, sat_mul(8, f.change_words));
    used = sat_add(used, sat_mul(sat_add(f.watched_pins, 64), f.queued_samples));
    RamBar bar;
    // Only the bar is capped; the text still shows usage above the limit.
    bar.fraction = std::min(static_cast<double>(used) / static_cast<double>(limit), 1.0);
    bar.text = i18n::translate_fill(chinese, "RAM {ram_used} / {ram_limit} MB -> SSD cache {ssd_cache} MB",
                                    {{"ram_used", base::fixed_decimals(static_cast<double>(used) / kMib, 1)},
                                     {"ram_limit", base::fixed_decimals(static_cast<double>(limit) / kMib, 1)},
                                     {"ssd_cache", base::fixed_decimals(static_cast<double>(f.cached_bytes) / kMib, 1)}});
    return bar;
}

// The block count is worked out from cached plus queued samples, rounded up: 1050 samples in
// blocks of 100 make 11. A block size of 0 is treated as 1 to keep the division valid.
std::string cache_summary_line(std::uint64_t cached_samples, std::uint64_t queued_samples, std::uint64_t block_samples,
                               std::uint64_t writes, std::uint64_t queued_blocks) {
    const std::uint64_t samples = base::sat_add(cached_samples, queued_samples);
    const std::uint64_t block = std::max<std::uint64_t>(block_samples, 1);
    const std::uint64_t blocks = samples / block + (samples % block != 0 ? 1 : 0);
    return "SSD cache: " + std::to_string(blocks) + " blocks / " + std::to_string(writes) + " writes + " +
           std::to_string(queued_blocks) + " queued / " + std::to_string(samples) + " samples";
}

}  // namespace qv::app::view
