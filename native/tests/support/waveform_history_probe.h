#pragma once
// The capture store's private fields for tests that build a state no operation makes (a budget
// under the settings' clamp, a list changed behind the store's back, a store that rolled over)
// or read its bookkeeping.

#include "capture/waveform_history.h"

namespace qv::capture {

struct WaveformHistoryProbe {
    static auto& watched_pins(WaveformHistory& h) { return h.watched_pins_; }
    static auto& change_lists(WaveformHistory& h) { return h.change_lists_; }
    static auto& change_indexes(WaveformHistory& h) { return h.change_indexes_; }
    static const auto& change_indexes(const WaveformHistory& h) { return h.change_indexes_; }
    static auto& memory_samples(WaveformHistory& h) { return h.memory_samples_; }
    static auto& segments(WaveformHistory& h) { return h.segments_; }
    static auto& last_time_us(WaveformHistory& h) { return h.last_time_us_; }
    static auto& block_samples(WaveformHistory& h) { return h.block_samples_; }
    static auto& ram_buffer_mib(WaveformHistory& h) { return h.ram_buffer_mib_; }
    static auto& storage_mode(WaveformHistory& h) { return h.history_storage_mode_; }
    static auto& disk_spill_active(WaveformHistory& h) { return h.disk_spill_active_; }
    static auto& history_complete(WaveformHistory& h) { return h.history_complete_; }
    static auto& cache_writer(WaveformHistory& h) { return h.cache_writer_; }
    static auto& failure(WaveformHistory& h) { return h.failure_; }
};

}  // namespace qv::capture
