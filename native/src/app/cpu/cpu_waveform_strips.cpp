/*
 * Reduces a signal's retained samples to one byte per pixel column, and keeps finished strips so
 * that redraws need not walk the samples again. The cache compares the store's received count with
 * the one noted at its last fill, and a deadline holds back rebuilding while samples stream in.
 * Within that time an entry may lag behind the store, and a strip first asked for later may be
 * built from newer samples than its neighbours.
 */
#include "app/cpu/cpu_waveform_strips.h"

#include "platform/zero_fill.h"

#include <algorithm>

namespace qv::app {

std::vector<std::uint8_t> compute_activity_strip(const CpuCaptureStore& store, std::size_t signal, std::uint32_t pixels) {
    std::vector<std::uint8_t> columns;
    if (signal >= store.signal_count()) return columns;
    const std::size_t retained = store.retained;
    const std::size_t count = std::min<std::size_t>(retained, pixels);
    columns.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        // Integer bounds share the samples without gap or overlap: 10 samples in 4 columns split
        // at 0, 2, 5, 7 and 10. As count never exceeds retained, each column gets at least one
        // sample; if either is zero the loop does not run, so nothing divides by zero.
        const std::size_t from = retained * j / count, to = retained * (j + 1) / count;
        std::uint8_t column = 0;
        for (std::size_t k = from; k < to; ++k) {
            const std::optional<bool> high = store.level(store.slot_of(k), signal);
            if (!high) return columns;
            if (k == from && *high) column |= STRIP_FIRST_HIGH;
            // The last-level bit is rewritten for each sample, while the saw bits accumulate: high
            // then low gives 1 + 4 + 8 = 13, low then high gives 2 + 4 + 8 = 14.
            column = static_cast<std::uint8_t>((column & ~STRIP_LAST_HIGH) | (*high ? STRIP_LAST_HIGH : 0));
            column |= *high ? STRIP_SAW_HIGH : STRIP_SAW_LOW;
        }
        columns.push_back(column);
    }
    return columns;
}

namespace {

void drop_entries(CpuStripCache& cache) {
    // Clearing frees the buffers without overwriting them, so the sample data is zeroed first.
    for (CpuStripEntry& entry : cache.entries) platform::zero_fill(entry.columns);
    cache.entries.clear();
}

}  // namespace

// The returned reference points into the cache and may dangle after the next call, which can drop,
// evict or move entries.
const std::vector<std::uint8_t>& cached_activity_strip(CpuStripCache& cache, const CpuCaptureStore& store, std::size_t signal,
                                                       std::uint32_t pixels, std::chrono::steady_clock::time_point now) {
    if (!cache.entries.empty()) {
        // With no new samples the entries stay valid past the deadline.
        const bool fresh = store.received == cache.received || (cache.rebuild_deadline && now < *cache.rebuild_deadline);
        if (fresh) {
            for (const CpuStripEntry& entry : cache.entries) {
                if (entry.signal == signal && entry.width == pixels) return entry.columns;
            }
        } else {
            drop_entries(cache);
            cache.received = store.received;
            cache.rebuild_deadline = now + STRIP_REBUILD_INTERVAL;
        }
    } else {
        cache.received = store.received;
        cache.rebuild_deadline = now + STRIP_REBUILD_INTERVAL;
    }
    // Hits do not reorder entries, so the front is the earliest computed, not the least recently
    // used.
    if (cache.entries.size() >= STRIP_CACHE_ENTRIES) {
        platform::zero_fill(cache.entries.front().columns);
        cache.entries.erase(cache.entries.begin());
    }
    cache.entries.push_back({compute_activity_strip(store, signal, pixels), signal, pixels});
    return cache.entries.back().columns;
}

}  // namespace qv::app
