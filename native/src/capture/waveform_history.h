#pragma once
// The capture store: retained samples (newest in memory, older in cache block
// files), one change-word list per watched pin, the capture segments and the memory
// budget. The view onto it lives with the Waveform that owns it. UI thread only.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "capture/cache_writer.h"
#include "capture/change_index.h"
#include "capture/retained_snapshot.h"
#include "capture/sample_changes.h"
#include "model/history_sample.h"
#include "model/packed_rows.h"

namespace qv::capture {

enum class HistoryStorageMode { AutoDisk, DiskAlways, MemoryOnly };

const char* storage_mode_name(HistoryStorageMode mode);  // "auto_disk", ...
std::optional<HistoryStorageMode> parse_storage_mode(std::string_view text);

inline constexpr const char* kRolledOverText =
    "The memory-only waveform history rolled over. Use Auto disk cache for complete recordings.";

class WaveformHistory {
public:
    WaveformHistory() = default;
    // Waits for the readers of a snapshot to let go of the memory samples.
    ~WaveformHistory();
    WaveformHistory(const WaveformHistory&) = delete;
    WaveformHistory& operator=(const WaveformHistory&) = delete;

    // What the store holds, for its readers. Pins are indices into the device's pin list.
    const std::vector<std::size_t>& watched_pins() const { return watched_pins_; }
    // One change-word list per pin index up to the highest watched pin (change_word.h), oldest first.
    const std::vector<std::vector<std::uint64_t>>& change_lists() const { return change_lists_; }
    // True when the pin's list holds at least one change word.
    bool has_changes(std::size_t pin) const { return pin < change_lists_.size() && !change_lists_[pin].empty(); }
    // Level changes per pin index since the samples were last cleared.
    const std::vector<std::uint64_t>& transition_counts() const { return transition_counts_; }
    // The samples kept in memory, oldest first; older ones are in the cache writer's blocks.
    const std::deque<model::HistorySample>& memory_samples() const { return memory_samples_; }
    const std::vector<model::CaptureSegment>& segments() const { return segments_; }
    // The time of the newest sample, none before the first.
    const std::optional<std::uint64_t>& last_time_us() const { return last_time_us_; }
    std::uint64_t block_samples() const { return block_samples_; }
    std::uint64_t ram_buffer_mib() const { return ram_buffer_mib_; }
    std::uint64_t storage_limit_gib() const { return storage_limit_gib_; }
    HistoryStorageMode storage_mode() const { return history_storage_mode_; }
    bool preserves_previous_scans() const { return preserve_previous_scans_; }
    bool disk_spill_active() const { return disk_spill_active_; }
    // False once a memory-only store rolled over and lost its oldest samples.
    bool history_complete() const { return history_complete_; }
    const WaveformCacheWriter& cache_writer() const { return cache_writer_; }
    // Why the capture must stop (the cache failed or cannot keep up), until the frame takes it.
    const std::optional<std::string>& failure() const { return failure_; }
    std::optional<std::string> take_failure() {
        std::optional<std::string> taken = std::move(failure_);
        failure_.reset();
        return taken;
    }
    // Waits until every block write in flight is answered.
    std::optional<CacheError> flush_cache() { return cache_writer_.flush(); }
    // Samples that rolled out of memory, kept with their level and drive storage so the intake
    // decodes into them instead of allocating anew; at most kSpareSamples.
    std::vector<model::HistorySample>& spare_samples() { return spare_samples_; }
    const std::vector<model::HistorySample>& spare_samples() const { return spare_samples_; }
    static constexpr std::size_t kSpareSamples = 8192;

    // Starts a capture segment; returns its wall-clock start in Unix ms. A preserved capture
    // starts `preserved_gap_us` after the previous one; otherwise the samples are cleared.
    std::uint64_t begin_capture(const std::vector<std::size_t>& pins, std::uint64_t preserved_gap_us);
    // True when begin_capture keeps the samples it holds.
    bool keeps_samples_on_capture() const { return preserve_previous_scans_ && last_time_us_.has_value(); }
    // The settings window's check box and a workspace's preference.
    void keep_previous_scans(bool keep) { preserve_previous_scans_ = keep; }
    void set_watched_pins(const std::vector<std::size_t>& pins, bool keep);
    void watch_all_pins(std::size_t count, bool keep);
    std::uint64_t append_pin_changes(const std::vector<model::HistorySample>& samples, bool force);
    void append_scans(const std::vector<model::HistorySample>& samples);
    void clear_samples();
    void reset();
    // Replaces everything with a recording's samples and segments, moved so the first sample is at 0.
    void load_recording(std::vector<model::HistorySample> samples, const std::vector<std::size_t>& pins,
                        std::vector<model::CaptureSegment> segments_in);
    // The same from packed rows, made into samples a batch at a time as they go in (and spill to
    // disk as the store's budget says), so no full list of samples is ever held.
    void load_recording_rows(const model::PackedRows& rows, const std::vector<std::size_t>& pins,
                             std::vector<model::CaptureSegment> segments_in);
    // Every retained sample, oldest first (cached blocks, then memory).
    Result<std::vector<model::HistorySample>, std::string> collect_complete();
    // The same samples for a reader on another thread, without copying them (retained_snapshot.h).
    // Until its pin is released the memory samples stay where they are: the spill and the
    // roll-over wait, and clearing the samples waits for the reader.
    Result<RetainedSnapshot, std::string> snapshot_retained();
    bool memory_pinned() const { return memory_readers_->load(std::memory_order_acquire) != 0; }
    // Applies the storage mode and moves complete blocks to the disk cache.
    void spill_to_disk();

    // Samples taken so far and pin values among them.
    std::uint64_t samples_appended() const { return samples_appended_; }
    std::uint64_t values_appended() const { return values_appended_; }
    // True from the start of a capture segment until its first batch arrives.
    bool segment_start_pending() const { return segment_start_pending_; }

    // Raw worker times onto the store's timeline: the first sample of a segment is its start,
    // at the segment's offset, and each sample is numbered after those already appended.
    void map_to_timeline(std::vector<model::HistorySample>& batch);

    // One batch of decoded samples already mapped to history time, as the scan
    // intake hands it over: opens a segment if none, applies the engagement rule,
    // appends change words and samples, updates counters and spills.
    void ingest_batch(std::vector<model::HistorySample> batch);
    // The same, moving the samples out of `batch` and leaving it empty with its storage. With
    // `changes` (one entry per sample of `batch`), the pins compared between two samples are
    // only those it lists where it knows them.
    void take_batch(std::vector<model::HistorySample>& batch, const SampleChanges* changes = nullptr);

    // Every frame (the waveform view): applies finished block writes and, when the
    // writer failed and no failure is pending, records that the data was kept.
    void poll_cache_writer();

    // The budget settings as the settings window and workspaces apply them:
    // RAM 128..8192 MiB, storage 1..2048 GiB; switching to disk_always engages
    // the cache at once. Spills under the new budget.
    void apply_storage_settings(HistoryStorageMode mode, std::uint64_t ram_mib, std::uint64_t storage_gib);
    // The same one at a time, as the settings window's rows change them, unclamped (the rows
    // clamp). Choosing disk_always engages the cache and spills at once; the others spill when
    // the caller next does.
    void choose_storage_mode(HistoryStorageMode mode);
    void resize_ram_buffer(std::uint64_t mib) { ram_buffer_mib_ = mib; }
    // The cache writer's limit follows.
    void limit_storage(std::uint64_t gib);
    // The mode, RAM and storage figures of another store, as a waveform opened beside it takes
    // them; nothing else of this store changes.
    void share_budget_of(const WaveformHistory& other);

    std::uint64_t ram_capacity_samples() const;
    std::uint64_t ram_usage_estimate() const;
    void trim_change_lists();
    std::uint64_t total_change_words() const;
    // The index of a pin's change list, or none when the list was changed behind the store's back.
    const ChangeIndex* change_index(std::size_t pin) const;
    std::uint64_t change_index_bytes() const;

private:
    friend struct WaveformHistoryProbe;  // tests only: states no operation makes

    std::vector<std::size_t> watched_pins_;
    std::vector<std::vector<std::uint64_t>> change_lists_;
    // One per change list, kept in step by the operations below so the view finds a bucket's
    // changes without reading all of its words.
    std::vector<ChangeIndex> change_indexes_;
    std::vector<std::uint64_t> transition_counts_;
    // Oldest first; a deque because complete blocks leave from the front, and the others keep
    // their addresses meanwhile: the log holds them for snapshots, in step with the deque.
    std::deque<model::HistorySample> memory_samples_;
    SampleAddressLog memory_addresses_;
    std::vector<model::HistorySample> spare_samples_;
    std::vector<model::CaptureSegment> segments_;
    std::optional<std::uint64_t> last_time_us_;
    std::uint64_t block_samples_ = 1000;
    std::uint64_t ram_buffer_mib_ = 512;
    std::uint64_t storage_limit_gib_ = 10;
    HistoryStorageMode history_storage_mode_ = HistoryStorageMode::AutoDisk;
    bool preserve_previous_scans_ = true;
    bool disk_spill_active_ = false;
    bool history_complete_ = true;
    WaveformCacheWriter cache_writer_;
    std::optional<std::string> failure_;

    // How many snapshot readers hold the memory samples in place.
    std::shared_ptr<std::atomic<std::uint32_t>> memory_readers_ = std::make_shared<std::atomic<std::uint32_t>>(0);
    void wait_for_memory_readers() const;
    // Where the current segment's raw times start and where they go on the timeline.
    std::optional<std::uint64_t> time_origin_us_;
    std::uint64_t segment_offset_us_ = 0;
    bool segment_start_pending_ = false;
    std::uint64_t samples_appended_ = 0;
    std::uint64_t values_appended_ = 0;
    // Longest `levels` among the samples kept in memory since the last clear; kept
    // as a running maximum so the capacity check does not walk every sample.
    std::uint64_t longest_levels_ = 0;
    void note_levels_length(std::size_t n) { longest_levels_ = std::max<std::uint64_t>(longest_levels_, n); }
    void apply_engagement_rule(const std::vector<model::HistorySample>& batch);
    // One batch of a loaded recording: its change lists, memory, then to the cache what the RAM
    // budget asks, once the writer took what it was sent before.
    void keep_loaded_batch(std::vector<model::HistorySample>& batch);
    // How many samples of `levels` levels make a loaded batch: a few MiB, at most a cache block.
    std::size_t loaded_batch_size(std::size_t levels) const;
    void index_appended_word(std::size_t pin);
    // Indexes the words the pin's list took past its first `from`.
    void index_appended_words(std::size_t pin, std::size_t from);
    void append_pin_change(std::size_t pin, const model::HistorySample& sample, bool force);
    void append_every_pin(const model::HistorySample& sample, bool force);
    // `run` shares one shape; `taken` holds a bit per level index that has a watched list.
    // `changes`, when given, describes `run` from its first sample on.
    void append_differences(std::span<const model::HistorySample> run, std::span<const std::uint64_t> taken,
                            const SampleChanges* changes, std::size_t changes_from);
    std::uint64_t append_pin_run(std::span<const model::HistorySample> samples, bool force,
                                 const SampleChanges* changes = nullptr);
    void grow_one_nearly_full_change_list();
};

// capacity = max(2B, (mib*2^20 - 2B*(P+64)) / (9P+64)), saturating.
std::uint64_t ram_capacity_for(std::uint64_t ram_buffer_mib, std::uint64_t block_samples,
                               std::uint64_t pins);

// The gap a preserved capture leaves after the previous one: 5% of ten divisions.
std::uint64_t preserved_capture_gap_us(double micros_per_div);

}  // namespace qv::capture