#pragma once
// The capture store: retained samples (newest in memory, older in cache block
// files), one change-word list per watched pin, the capture segments, the memory
// budget and the view state that the store's operations reset. UI thread only.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "capture/cache_writer.h"
#include "capture/change_index.h"
#include "model/history_sample.h"

namespace qv::capture {

enum class HistoryStorageMode { AutoDisk, DiskAlways, MemoryOnly };

const char* storage_mode_name(HistoryStorageMode mode);  // "auto_disk", ...
std::optional<HistoryStorageMode> parse_storage_mode(std::string_view text);

enum class TriggerEdge { Rising, Falling, Either };
enum class TriggerState { Idle, Armed, Triggered };

struct SoftwareTrigger {
    std::optional<std::size_t> signal;
    TriggerEdge edge = TriggerEdge::Rising;
    TriggerState state = TriggerState::Idle;
    std::optional<std::uint8_t> last_level;
    std::optional<std::uint64_t> fired_time_us;
};

// Slots of the time markers A, B, C and the view's three cursors.
inline constexpr std::size_t kMarkerA = 0, kMarkerB = 1, kMarkerC = 2, kTimeSlotCount = 6;

struct HistoryViewState {
    double micros_per_div = 10000.0;
    double view_start_us = 0.0;
    bool follow_tail = true;
    float lane_scroll = 0.0f;
    std::array<std::optional<std::uint64_t>, kTimeSlotCount> time_slots{};
    SoftwareTrigger trigger;
};

inline constexpr const char* kRolledOverText =
    "The memory-only waveform history rolled over. Use Auto disk cache for complete recordings.";

class WaveformHistory {
public:
    std::vector<std::size_t> watched_pins;
    std::vector<std::vector<std::uint64_t>> change_lists;
    // One per change list, kept in step by the operations below so the view finds a bucket's
    // changes without reading all of its words.
    std::vector<ChangeIndex> change_indexes;
    std::vector<std::uint64_t> transition_counts;
    // Oldest first; a deque because complete blocks leave from the front.
    std::deque<model::HistorySample> memory_samples;
    // Samples that rolled out of memory, kept with their level and drive storage so the intake
    // decodes into them instead of allocating anew; at most kSpareSamples.
    std::vector<model::HistorySample> spare_samples;
    static constexpr std::size_t kSpareSamples = 8192;
    std::vector<model::CaptureSegment> segments;
    std::optional<std::uint64_t> time_origin_us;
    std::optional<std::uint64_t> last_time_us;
    std::uint64_t segment_offset_us = 0;
    bool segment_start_pending = false;
    std::uint64_t samples_appended = 0;
    std::uint64_t values_appended = 0;
    std::uint64_t block_samples = 1000;
    std::uint64_t ram_buffer_mib = 512;
    std::uint64_t storage_limit_gib = 10;
    HistoryStorageMode history_storage_mode = HistoryStorageMode::AutoDisk;
    bool preserve_previous_scans = true;
    bool disk_spill_active = false;
    bool history_complete = true;
    WaveformCacheWriter cache_writer;
    std::optional<std::string> failure;
    HistoryViewState view;

    // Starts a capture segment; returns its wall-clock start in Unix ms.
    std::uint64_t begin_capture(const std::vector<std::size_t>& pins);
    void set_watched_pins(const std::vector<std::size_t>& pins, bool keep);
    void watch_all_pins(std::size_t count, bool keep);
    std::uint64_t append_pin_changes(const std::vector<model::HistorySample>& samples, bool force);
    void append_scans(const std::vector<model::HistorySample>& samples);
    void clear_samples();
    void reset();
    void load_recording(std::vector<model::HistorySample> samples, const std::vector<std::size_t>& pins,
                        std::vector<model::CaptureSegment> segments_in,
                        const std::vector<std::uint64_t>& markers_us);
    // Every retained sample, oldest first (cached blocks, then memory).
    Result<std::vector<model::HistorySample>, std::string> collect_complete();
    // Applies the storage mode and moves complete blocks to the disk cache.
    void spill_to_disk();

    // One batch of decoded samples already mapped to history time, as the scan
    // intake hands it over: opens a segment if none, applies the engagement rule,
    // appends change words and samples, updates counters and spills.
    void ingest_batch(std::vector<model::HistorySample> batch);
    // The same, moving the samples out of `batch` and leaving it empty with its storage.
    void take_batch(std::vector<model::HistorySample>& batch);

    // Every frame (the waveform view): applies finished block writes and, when the
    // writer failed and no failure is pending, records that the data was kept.
    void poll_cache_writer();

    // The budget settings as the settings window and workspaces apply them:
    // RAM 128..8192 MiB, storage 1..2048 GiB; switching to disk_always engages
    // the cache at once. Spills under the new budget.
    void apply_storage_settings(HistoryStorageMode mode, std::uint64_t ram_mib, std::uint64_t storage_gib);

    std::uint64_t ram_capacity_samples() const;
    std::uint64_t ram_usage_estimate() const;
    void trim_change_lists();
    std::uint64_t total_change_words() const;
    // The index of a pin's change list, or none when the list was changed behind the store's back.
    const ChangeIndex* change_index(std::size_t pin) const;
    std::uint64_t change_index_bytes() const;

private:
    // Longest `levels` among the samples kept in memory since the last clear; kept
    // as a running maximum so the capacity check does not walk every sample.
    std::uint64_t longest_levels_ = 0;
    void note_levels_length(std::size_t n) { longest_levels_ = std::max<std::uint64_t>(longest_levels_, n); }
    void apply_engagement_rule(const std::vector<model::HistorySample>& batch);
    void index_appended_word(std::size_t pin);
    void append_pin_change(std::size_t pin, const model::HistorySample& sample, bool force);
    std::uint64_t append_pin_run(std::span<const model::HistorySample> samples, bool force);
    void grow_one_nearly_full_change_list();
};

// capacity = max(2B, (mib*2^20 - 2B*(P+64)) / (9P+64)), saturating.
std::uint64_t ram_capacity_for(std::uint64_t ram_buffer_mib, std::uint64_t block_samples,
                               std::uint64_t pins);

// The gap a preserved capture leaves after the previous one: 5% of ten divisions.
std::uint64_t preserved_capture_gap_us(double micros_per_div);

}  // namespace qv::capture