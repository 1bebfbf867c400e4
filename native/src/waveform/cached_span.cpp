#include "waveform/cached_span.h"

#include "base/saturating.h"

namespace qv::waveform {

std::optional<TimeSpanUs> cached_only_span(const capture::WaveformHistory& store) {
    const capture::WaveformCacheWriter& writer = store.cache_writer();
    if (base::sat_add(writer.samples_written, writer.samples_in_flight) == 0 || !store.last_time_us()) return std::nullopt;
    const std::uint64_t from = store.segments().empty() ? 0 : store.segments().front().start_us;
    // Memory always keeps the newest samples; an empty one has given everything to the cache.
    const std::uint64_t to = store.memory_samples().empty() ? *store.last_time_us() + 1 : store.memory_samples().front().time_us;
    if (to <= from) return std::nullopt;
    return TimeSpanUs{from, to};
}

}  // namespace qv::waveform
