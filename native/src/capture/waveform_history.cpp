#include "capture/waveform_history.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "capture/change_word.h"
#include "base/saturating.h"
#include "platform/parallel_tasks.h"

namespace qv::capture {

const char* storage_mode_name(HistoryStorageMode mode) {
    switch (mode) {
        case HistoryStorageMode::AutoDisk: return "auto_disk";
        case HistoryStorageMode::DiskAlways: return "disk_always";
        case HistoryStorageMode::MemoryOnly: return "memory_only";
    }
    return "auto_disk";
}

std::optional<HistoryStorageMode> parse_storage_mode(std::string_view text) {
    if (text == "auto_disk") return HistoryStorageMode::AutoDisk;
    if (text == "disk_always") return HistoryStorageMode::DiskAlways;
    if (text == "memory_only") return HistoryStorageMode::MemoryOnly;
    return std::nullopt;
}

std::uint64_t preserved_capture_gap_us(double micros_per_div) {
    const double gap = std::clamp(micros_per_div * 10.0 * 0.05, 100.0, 1'000'000.0);
    return static_cast<std::uint64_t>(std::round(gap));  // round half away from zero
}

std::uint64_t ram_capacity_for(std::uint64_t ram_buffer_mib, std::uint64_t block_samples,
                               std::uint64_t pins) {
    const std::uint64_t two_blocks = base::sat_mul(2, block_samples);
    const std::uint64_t budget = base::sat_mul(ram_buffer_mib, std::uint64_t{1} << 20);
    const std::uint64_t reserved = base::sat_mul(two_blocks, base::sat_add(pins, 64));
    const std::uint64_t per_sample = base::sat_add(base::sat_mul(9, pins), 64);
    return std::max(two_blocks, base::sat_sub(budget, reserved) / per_sample);
}

std::uint64_t WaveformHistory::ram_capacity_samples() const {
    const std::uint64_t pins = std::max<std::uint64_t>(watched_pins_.size(), longest_levels_);
    return ram_capacity_for(ram_buffer_mib_, block_samples_, pins);
}

std::uint64_t WaveformHistory::total_change_words() const {
    std::uint64_t total = 0;
    for (const auto& list : change_lists_) total = base::sat_add(total, list.size());
    return total;
}

const ChangeIndex* WaveformHistory::change_index(std::size_t pin) const {
    if (pin >= change_indexes_.size() || pin >= change_lists_.size()) return nullptr;
    const ChangeIndex& index = change_indexes_[pin];
    return index.covers(change_lists_[pin]) ? &index : nullptr;
}

std::uint64_t WaveformHistory::change_index_bytes() const {
    std::uint64_t total = 0;
    for (const auto& index : change_indexes_) total = base::sat_add(total, index.memory_bytes());
    return total;
}

void WaveformHistory::index_appended_word(std::size_t pin) {
    if (change_indexes_.size() < change_lists_.size()) change_indexes_.resize(change_lists_.size());
    ChangeIndex& index = change_indexes_[pin];
    const auto& list = change_lists_[pin];
    // A list filled in directly (tests, older callers) is indexed in full once.
    if (index.size() + 1 == list.size())
        index.append(list.back());
    else
        index.rebuild(list);
}

std::uint64_t WaveformHistory::ram_usage_estimate() const {
    const std::uint64_t n = memory_samples_.size();
    const std::uint64_t pins = watched_pins_.size();
    // Blocks kept in memory after a failed write weigh like samples in flight.
    const std::uint64_t held = base::sat_add(cache_writer_.samples_in_flight,
                                       cache_writer_.samples_retained_after_failure);
    std::uint64_t total = base::sat_mul(n, pins);
    total = base::sat_add(total, base::sat_mul(n, 64));
    total = base::sat_add(total, base::sat_mul(8, total_change_words()));
    total = base::sat_add(total, base::sat_mul(base::sat_add(pins, 64), held));
    return total;
}

void WaveformHistory::set_watched_pins(const std::vector<std::size_t>& pins, bool keep) {
    watched_pins_ = pins;
    std::sort(watched_pins_.begin(), watched_pins_.end());
    watched_pins_.erase(std::unique(watched_pins_.begin(), watched_pins_.end()), watched_pins_.end());
    const std::size_t n = watched_pins_.empty() ? 0 : watched_pins_.back() + 1;
    if (keep) {
        // Kept lists are never cut: a pin the next capture does not watch keeps what the earlier
        // ones recorded of it, and its list just takes no new words.
        const std::size_t kept = std::max(n, change_lists_.size());
        change_lists_.resize(kept);
        change_indexes_.resize(kept);
        transition_counts_.resize(kept, 0);
    } else {
        change_lists_.assign(n, {});
        change_indexes_.assign(n, {});
        transition_counts_.assign(n, 0);
    }
}

void WaveformHistory::watch_all_pins(std::size_t count, bool keep) {
    std::vector<std::size_t> pins(count);
    for (std::size_t i = 0; i < count; ++i) pins[i] = i;
    set_watched_pins(pins, keep);
}

namespace {

// Pins compared together when a run of samples is appended: one bit each in a word.
constexpr std::size_t kTilePins = 64;
// A run this long (a recording taken whole) is split over up to kMostListThreads threads. A
// capture's batch (one frame's scans) stays on the one thread: counting the words before writing
// them costs it more work in all than it saves.
constexpr std::size_t kLongRun = std::size_t{1} << 16;
constexpr std::size_t kMostListThreads = 8;

// Bit j set where byte `base + j` (j < width <= 64) of the two code arrays differs; sixteen bytes
// at a time with SSE2.
std::uint64_t differing_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t base, std::size_t width) {
    std::uint64_t bits = 0;
    std::size_t j = 0;
    a += base;
    b += base;
#if defined(__SSE2__)
    for (; j + 16 <= width; j += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        bits |= static_cast<std::uint64_t>(~same & 0xFFFFu) << j;
    }
#endif
    for (; j < width; ++j)
        if (a[j] != b[j]) bits |= std::uint64_t{1} << j;
    return bits;
}

// Samples of one shape: the same number of levels, and drives either none or one per level.
bool same_shape(const model::HistorySample& before, const model::HistorySample& after) {
    return before.levels.size() == after.levels.size() && before.drives.size() == after.drives.size() &&
           (after.drives.empty() || after.drives.size() == after.levels.size());
}

// Calls changed(p, level, code) for each taken pin (a bit per pin in `takes_of`, one word per
// tile) whose level or drive differs from `before` in `after`, two samples of one shape.
template <typename Changed>
void for_each_differing_pin(const model::HistorySample& before, const model::HistorySample& after,
                            std::span<const std::uint64_t> takes_of, Changed&& changed) {
    const std::size_t n = after.levels.size();
    const bool drives = !after.drives.empty();
    for (std::size_t tile = 0; tile < takes_of.size(); ++tile) {
        const std::uint64_t takes = takes_of[tile];
        if (takes == 0) continue;
        const std::size_t first = tile * kTilePins;
        const std::size_t width = std::min(kTilePins, n - first);
        std::uint64_t differ = differing_bytes(before.levels.data(), after.levels.data(), first, width);
        if (drives) differ |= differing_bytes(before.drives.data(), after.drives.data(), first, width);
        for (differ &= takes; differ; differ &= differ - 1) {
            const std::size_t p = first + static_cast<std::size_t>(std::countr_zero(differ));
            changed(p, static_cast<std::uint8_t>(after.levels[p] & 3), drives ? drive_code_of(after.drives[p]) : drive_code_of(-1));
        }
    }
}

// The words a long same-shape run adds after the first of its samples, for the taken pins (a bit
// per pin in `takes_of`, one word per tile) whose lists end in `last`; as the one-thread loop in
// WaveformHistory::append_differences adds them.
void append_long_run(std::span<const model::HistorySample> run, std::span<const std::uint64_t> takes_of,
                     std::span<const std::uint64_t> last, std::vector<std::vector<std::uint64_t>>& change_lists,
                     std::vector<std::uint64_t>& transition_counts) {
    // A run this long is a recording taken whole. It is split into stretches of samples, each
    // done on its own thread twice: once to count each pin's new words (so each list grows once,
    // to its exact size), once to write them where they go. A stretch starts from the state of
    // the sample before it, where each taken list stands by then; only a time that went back
    // needs the words before the stretch, and is mended after.
    const std::size_t n = run.front().levels.size();
    const bool drives = !run.front().drives.empty();
    const std::size_t tiles = takes_of.size();
    std::vector<std::size_t> pins;
    for (std::size_t tile = 0; tile < tiles; ++tile)
        for (std::uint64_t t = takes_of[tile]; t; t &= t - 1)
            pins.push_back(tile * kTilePins + static_cast<std::size_t>(std::countr_zero(t)));
    const std::size_t threads = platform::parallel_threads(run.size() / kLongRun + 1, kMostListThreads);
    const std::size_t stretches = threads * 4;
    const auto stretch_start = [&](std::size_t c) { return 1 + (run.size() - 1) * c / stretches; };
    // Per stretch and pin: words it adds, then where they go; and the level changes it counts.
    std::vector<std::size_t> at(stretches * n, 0);
    std::vector<std::uint64_t> transitions(stretches * n, 0);
    // Calls added(p, was, level, word) for each word stretch c adds to pin p.
    const auto walk = [&](std::size_t c, auto&& added) {
        const std::size_t from = stretch_start(c), to = stretch_start(c + 1);
        std::vector<std::uint8_t> level_of(n), code_of(n);
        std::vector<std::uint64_t> time_of(n, 0);
        const model::HistorySample& start = run[from - 1];
        for (const std::size_t p : pins) {
            level_of[p] = start.levels[p] & 3;
            code_of[p] = drives ? drive_code_of(start.drives[p]) : drive_code_of(-1);
            time_of[p] = c == 0 ? change_word_time(last[p]) : 0;
        }
        for (std::size_t s = from; s < to; ++s) {
            const model::HistorySample& after = run[s];
            for_each_differing_pin(run[s - 1], after, takes_of, [&](std::size_t p, std::uint8_t level, std::uint8_t code) {
                const std::uint8_t was = level_of[p];
                if (was == level && code_of[p] == code) return;
                level_of[p] = level;
                code_of[p] = code;
                time_of[p] = std::max(std::min(after.time_us, kChangeWordMaxTime), time_of[p]);
                added(p, was, level, make_change_word(time_of[p], code, level));
            });
        }
    };
    platform::run_parallel(stretches, threads, [&](std::size_t c) {
        walk(c, [&](std::size_t p, std::uint8_t was, std::uint8_t level, std::uint64_t) {
            ++at[c * n + p];
            if (was != level && was != 3 && level != 3) ++transitions[c * n + p];
        });
    });
    std::vector<std::size_t> listed(n, 0), length(n, 0);
    for (const std::size_t p : pins) {
        listed[p] = change_lists[p].size();
        std::size_t next = listed[p];
        for (std::size_t c = 0; c < stretches; ++c) {
            const std::size_t count = at[c * n + p];
            at[c * n + p] = next;
            next += count;
            if (p < transition_counts.size())
                transition_counts[p] = base::sat_add(transition_counts[p], transitions[c * n + p]);
        }
        length[p] = next;
    }
    platform::run_parallel(pins.size(), threads, [&](std::size_t i) {
        change_lists[pins[i]].resize(length[pins[i]]);
    });
    platform::run_parallel(stretches, threads, [&](std::size_t c) {
        walk(c, [&](std::size_t p, std::uint8_t, std::uint8_t, std::uint64_t word) {
            change_lists[p][at[c * n + p]++] = word;
        });
    });
    platform::run_parallel(pins.size(), threads, [&](std::size_t i) {
        const std::size_t p = pins[i];
        auto& list = change_lists[p];
        // Every view query binary-searches these lists: a time never goes back. Within a stretch
        // the words already keep time order; a stretch's first words may lie before the words
        // ahead of it (the list's last word before the run always precedes them).
        for (std::size_t w = std::max<std::size_t>(listed[p], 1); w < list.size(); ++w) {
            const std::uint64_t before = change_word_time(list[w - 1]);
            if (change_word_time(list[w]) < before) list[w] = (before << 4) | (list[w] & 0xF);
        }
    });
}

}  // namespace

void WaveformHistory::append_pin_change(std::size_t p, const model::HistorySample& sample, bool force) {
    const std::uint8_t level = sample.levels[p] & 3;
    const int drive = p < sample.drives.size() ? sample.drives[p] : -1;
    const std::uint8_t code = drive_code_of(drive);
    auto& list = change_lists_[p];
    std::uint64_t time = sample.time_us;
    if (!list.empty()) {
        const std::uint64_t last = list.back();
        if (!force && change_word_level(last) == level && change_word_drive(last) == code) return;
        const std::uint8_t previous = change_word_level(last);
        if (previous != level && previous != 3 && level != 3 && p < transition_counts_.size())
            transition_counts_[p] = base::sat_add(transition_counts_[p], 1);
        // Every view query binary-searches these lists: a time never goes back.
        time = std::max(time, change_word_time(last));
    }
    list.push_back(make_change_word(time, code, level));
    index_appended_word(p);
}

void WaveformHistory::index_appended_words(std::size_t pin, std::size_t from) {
    const auto& list = change_lists_[pin];
    if (list.size() == from) return;
    ChangeIndex& index = change_indexes_[pin];
    const std::span<const std::uint64_t> words(list);
    // As appending them one at a time would: a list filled in directly is indexed in full once.
    if (index.size() != from) {
        index.rebuild(words.first(from + 1));
        ++from;
    }
    index.append_words(words.subspan(from));
}

std::uint64_t WaveformHistory::append_pin_changes(const std::vector<model::HistorySample>& samples, bool force) {
    return append_pin_run(samples, force);
}

void WaveformHistory::append_every_pin(const model::HistorySample& sample, bool force) {
    for (const std::size_t p : watched_pins_) {
        if (p >= sample.levels.size()) continue;
        if (p >= change_lists_.size()) continue;  // caller error: no list for this pin
        append_pin_change(p, sample, force);
    }
}

void WaveformHistory::append_differences(std::span<const model::HistorySample> run,
                                         std::span<const std::uint64_t> taken, const SampleChanges* changes,
                                         std::size_t changes_from) {
    // After a sample of the same shape every taken list ends in that sample's state, so only the
    // pins where the next one differs can append. Each sample is read once, front to back, a
    // tile of pins at a time; the lists' last words stay at hand in one small array, and each
    // list's new words are indexed together at the end.
    const std::size_t n = run.front().levels.size();
    const std::size_t tiles = (n + kTilePins - 1) / kTilePins;
    // The taken pins of a tile that these samples have (an earlier sample may have had more).
    std::vector<std::uint64_t> takes_of(tiles);
    for (std::size_t tile = 0; tile < tiles; ++tile) {
        const std::size_t width = std::min(kTilePins, n - tile * kTilePins);
        const std::uint64_t inside = width == kTilePins ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
        takes_of[tile] = tile < taken.size() ? taken[tile] & inside : 0;
    }
    std::vector<std::size_t> listed(n, 0);
    // Each list's last word: the first sample of the run gave every taken list one.
    std::vector<std::uint64_t> last(n, 0);
    const auto each_taken = [&](auto&& visit) {
        for (std::size_t tile = 0; tile < tiles; ++tile)
            for (std::uint64_t t = takes_of[tile]; t; t &= t - 1)
                visit(tile * kTilePins + static_cast<std::size_t>(std::countr_zero(t)));
    };
    each_taken([&](std::size_t p) {
        listed[p] = change_lists_[p].size();
        last[p] = change_lists_[p].back();
    });
    const bool drives = !run.front().drives.empty();
    const auto append = [&](std::size_t from, std::size_t to) {
        for (std::size_t s = from; s < to; ++s) {
            const model::HistorySample& after = run[s];
            const auto changed = [&](std::size_t p, std::uint8_t level, std::uint8_t code) {
                const std::uint64_t previous = last[p];
                const std::uint8_t was = change_word_level(previous);
                if (was == level && change_word_drive(previous) == code) return;
                if (was != level && was != 3 && level != 3 && p < transition_counts_.size())
                    transition_counts_[p] = base::sat_add(transition_counts_[p], 1);
                // Every view query binary-searches these lists: a time never goes back.
                last[p] = make_change_word(std::max(after.time_us, change_word_time(previous)), code, level);
                change_lists_[p].push_back(last[p]);
            };
            if (changes && changes->knows(changes_from + s)) {
                // The decoder listed every pin that can differ, with its codes: a listed pin whose
                // state did not change meets its list's last word and adds nothing.
                const std::size_t at = changes_from + s;
                for (std::uint32_t k = changes->begin[at]; k < changes->begin[at + 1]; ++k) {
                    const std::uint32_t p = changes->pins[k];
                    if (p >= n || ((takes_of[p / kTilePins] >> (p % kTilePins)) & 1u) == 0) continue;
                    changed(p, static_cast<std::uint8_t>(changes->levels[k] & 3),
                            drives ? drive_code_of(changes->drives[k]) : drive_code_of(-1));
                }
                continue;
            }
            for_each_differing_pin(run[s - 1], after, takes_of, changed);
        }
    };
    if (run.size() >= kLongRun)
        append_long_run(run, takes_of, last, change_lists_, transition_counts_);
    else
        append(1, run.size());
    each_taken([&](std::size_t p) { index_appended_words(p, listed[p]); });
}

std::uint64_t WaveformHistory::append_pin_run(std::span<const model::HistorySample> samples, bool force,
                                              const SampleChanges* changes) {
    if (watched_pins_.empty()) return 0;
    if (change_indexes_.size() < change_lists_.size()) change_indexes_.resize(change_lists_.size());
    // Which level indices are watched and have a list, a bit per index, for the samples that
    // only differ in a few of them.
    std::size_t widest = 0;
    for (const auto& sample : samples) widest = std::max(widest, sample.levels.size());
    std::vector<std::uint64_t> taken((widest + kTilePins - 1) / kTilePins, 0);
    for (const std::size_t p : watched_pins_)
        if (p < widest && p < change_lists_.size()) taken[p / kTilePins] |= std::uint64_t{1} << (p % kTilePins);

    // Each sample that does not share its predecessor's shape writes every pin; the run of
    // samples after it that do share it only writes what differs.
    std::size_t i = 0;
    while (i < samples.size()) {
        append_every_pin(samples[i], force && i == 0);
        std::size_t end = i + 1;
        while (end < samples.size() && same_shape(samples[end - 1], samples[end])) ++end;
        if (end - i > 1) append_differences(samples.subspan(i, end - i), taken, changes, i);
        i = end;
    }
    return samples.size();
}

void WaveformHistory::append_scans(const std::vector<model::HistorySample>& all) {
    const std::span<const model::HistorySample> samples(all);
    std::set<std::uint64_t> starts;
    for (const auto& s : segments_) starts.insert(s.start_us);
    // A segment start forces its sample's words; each run up to the next start goes at once.
    std::size_t i = 0;
    while (i < samples.size()) {
        std::size_t end = i + 1;
        while (end < samples.size() && starts.count(samples[end].time_us) == 0) ++end;
        append_pin_run(samples.subspan(i, end - i), starts.count(samples[i].time_us) > 0);
        i = end;
    }
}

void WaveformHistory::map_to_timeline(std::vector<model::HistorySample>& batch) {
    if (batch.empty()) return;
    if (!time_origin_us_) time_origin_us_ = batch.front().time_us;
    const std::uint64_t origin = *time_origin_us_;
    for (std::size_t j = 0; j < batch.size(); ++j) {
        const std::uint64_t raw = batch[j].time_us;
        batch[j].time_us = raw < origin ? segment_offset_us_ : base::sat_add(segment_offset_us_, raw - origin);
        batch[j].index = base::sat_add(samples_appended_, j);
    }
}

WaveformHistory::~WaveformHistory() { wait_for_memory_readers(); }

void WaveformHistory::wait_for_memory_readers() const {
    // A reader only copies the samples and then lets go; it never waits on this thread.
    while (memory_pinned()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void WaveformHistory::clear_samples() {
    wait_for_memory_readers();
    memory_samples_.clear();
    memory_samples_.shrink_to_fit();
    memory_addresses_.clear();
    std::vector<model::HistorySample>().swap(spare_samples_);
    longest_levels_ = 0;
    segments_.clear();
    change_lists_.clear();
    change_indexes_.clear();
    transition_counts_.clear();
    time_origin_us_.reset();
    last_time_us_.reset();
    segment_offset_us_ = 0;
    samples_appended_ = 0;
    values_appended_ = 0;
    segment_start_pending_ = false;
    cache_writer_.shutdown();
    disk_spill_active_ = history_storage_mode_ == HistoryStorageMode::DiskAlways;
    history_complete_ = true;
    failure_.reset();
}

void WaveformHistory::reset() {
    clear_samples();
    watched_pins_.clear();
    change_lists_.clear();
    change_indexes_.clear();
    transition_counts_.clear();
}

std::uint64_t WaveformHistory::begin_capture(const std::vector<std::size_t>& pins, std::uint64_t preserved_gap_us) {
    if (keeps_samples_on_capture()) {
        segment_offset_us_ = base::sat_add(*last_time_us_, preserved_gap_us);
        time_origin_us_.reset();
        set_watched_pins(pins, true);
        // A cache write that failed in an earlier capture keeps its samples in memory; the new
        // capture tries the disk again (the user may have made room) rather than stopping at
        // once on the old failure.
        cache_writer_.error.reset();
    } else {
        clear_samples();
        segment_offset_us_ = 0;
        set_watched_pins(pins, false);
    }
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    const std::uint64_t now = ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
    segments_.push_back(model::CaptureSegment{segment_offset_us_, segment_offset_us_, now});
    segment_start_pending_ = true;
    return now;
}

void WaveformHistory::load_recording(std::vector<model::HistorySample> samples,
                                     const std::vector<std::size_t>& pins,
                                     std::vector<model::CaptureSegment> segments_in) {
    clear_samples();
    set_watched_pins(pins, false);
    std::optional<std::uint64_t> t0;
    if (!samples.empty()) {
        t0 = samples.front().time_us;
        // A damaged file may step back in time or pass what a change word holds: the rows keep
        // time order and stay within 2^60 - 1 µs, so the view never draws a wrong trace.
        std::uint64_t previous = 0;
        for (auto& s : samples) {
            s.time_us = std::max(previous, std::min(base::sat_sub(s.time_us, *t0), kChangeWordMaxTime));
            previous = s.time_us;
        }
        for (auto& seg : segments_in) {
            seg.start_us = std::min(base::sat_sub(seg.start_us, *t0), kChangeWordMaxTime);
            seg.end_us = std::min(base::sat_sub(seg.end_us, *t0), kChangeWordMaxTime);
        }
        if (segments_in.empty())
            segments_in.push_back(model::CaptureSegment{0, samples.back().time_us, std::nullopt});
        if (history_storage_mode_ == HistoryStorageMode::AutoDisk && !disk_spill_active_ &&
            samples.size() > 1) {
            const std::uint64_t spacing =
                base::sat_sub(samples.back().time_us, samples.front().time_us) / (samples.size() - 1);
            if (spacing <= 1000) disk_spill_active_ = true;
        }
    }
    samples_appended_ = samples.size();
    values_appended_ = base::sat_mul(samples.size(), watched_pins_.size());
    last_time_us_ = segments_in.empty() ? std::nullopt : std::optional(segments_in.back().end_us);
    segments_ = std::move(segments_in);
    // In batches as a recording's rows are, so a recording longer than the RAM budget ends in the
    // cache rather than all in memory.
    const std::size_t batch_size = loaded_batch_size(samples.empty() ? 0 : samples.front().levels.size());
    std::vector<model::HistorySample> batch;
    for (std::size_t first = 0; first < samples.size(); first += batch_size) {
        const std::size_t end = std::min(samples.size(), first + batch_size);
        batch.assign(std::make_move_iterator(samples.begin() + static_cast<std::ptrdiff_t>(first)),
                     std::make_move_iterator(samples.begin() + static_cast<std::ptrdiff_t>(end)));
        keep_loaded_batch(batch);
    }
    spill_to_disk();
}

std::size_t WaveformHistory::loaded_batch_size(std::size_t levels) const {
    return static_cast<std::size_t>(std::clamp<std::uint64_t>((std::uint64_t{4} << 20) / (levels + sizeof(model::HistorySample)), 1,
                                                              std::max<std::uint64_t>(block_samples_, 1)));
}

void WaveformHistory::keep_loaded_batch(std::vector<model::HistorySample>& batch) {
    append_scans(batch);
    for (auto& s : batch) {
        note_levels_length(s.levels.size());
        memory_samples_.push_back(std::move(s));
        memory_addresses_.push_back(&memory_samples_.back());
    }
    if (cache_writer_.blocks_in_flight > 0) (void)cache_writer_.flush();
    spill_to_disk();
}

void WaveformHistory::load_recording_rows(const model::PackedRows& rows, const std::vector<std::size_t>& pins,
                                          std::vector<model::CaptureSegment> segments_in) {
    if (rows.empty()) {
        load_recording({}, pins, std::move(segments_in));
        return;
    }
    clear_samples();
    set_watched_pins(pins, false);
    // The same moves as load_recording: times from the first row, kept in order and in range.
    const std::uint64_t t0 = rows.time_us(0);
    const auto moved = [t0](std::uint64_t previous, std::uint64_t time) {
        return std::max(previous, std::min(base::sat_sub(time, t0), kChangeWordMaxTime));
    };
    std::uint64_t last = 0;
    for (std::size_t row = 0; row < rows.size(); ++row) last = moved(last, rows.time_us(row));
    for (auto& seg : segments_in) {
        seg.start_us = std::min(base::sat_sub(seg.start_us, t0), kChangeWordMaxTime);
        seg.end_us = std::min(base::sat_sub(seg.end_us, t0), kChangeWordMaxTime);
    }
    if (segments_in.empty()) segments_in.push_back(model::CaptureSegment{0, last, std::nullopt});
    if (history_storage_mode_ == HistoryStorageMode::AutoDisk && !disk_spill_active_ && rows.size() > 1 &&
        last / (rows.size() - 1) <= 1000)
        disk_spill_active_ = true;
    samples_appended_ = rows.size();
    values_appended_ = base::sat_mul(rows.size(), watched_pins_.size());
    last_time_us_ = segments_in.back().end_us;
    segments_ = std::move(segments_in);

    // At most a cache block of samples at a time (a few MiB at most): after the writer caught up,
    // one spill then sends at most one block, so a load never looks like a capture outrunning it.
    const std::size_t batch_rows = loaded_batch_size(rows.width());
    std::vector<model::HistorySample> batch;
    std::uint64_t previous = 0;
    for (std::size_t first = 0; first < rows.size(); first += batch_rows) {
        batch.clear();
        rows.append_samples(first, batch_rows, batch);
        for (auto& s : batch) {
            s.time_us = moved(previous, s.time_us);
            previous = s.time_us;
        }
        keep_loaded_batch(batch);
    }
}

Result<std::vector<model::HistorySample>, std::string> WaveformHistory::collect_complete() {
    if (!history_complete_) return err(std::string(kRolledOverText));
    if (auto e = cache_writer_.flush()) return err("Unable to read waveform cache: " + e->message);
    auto snapshot = snapshot_retained();
    if (!snapshot) return err(std::move(snapshot.error()));
    return collect_snapshot(std::move(snapshot.value()));
}

Result<RetainedSnapshot, std::string> WaveformHistory::snapshot_retained() {
    if (!history_complete_) return err(std::string(kRolledOverText));
    // Blocks in flight, or whose write failed, keep their samples in memory: nothing here waits
    // for the writer.
    cache_writer_.poll_completions();
    RetainedSnapshot snapshot;
    snapshot.blocks = cache_writer_.cached_blocks;
    snapshot.cache_directory = cache_writer_.cache_directory;
    if (memory_addresses_.size() != memory_samples_.size()) {
        // Samples placed past the store's operations (tests do): the log is made again.
        memory_addresses_.clear();
        for (const model::HistorySample& sample : memory_samples_) memory_addresses_.push_back(&sample);
    }
    snapshot.memory = memory_addresses_.view();
    snapshot.pin = MemoryPin(memory_readers_);
    return snapshot;
}

void WaveformHistory::trim_change_lists() {
    if (memory_samples_.empty()) return;
    const std::uint64_t t = std::min(memory_samples_.front().time_us, kChangeWordMaxTime);
    for (std::size_t pin = 0; pin < change_lists_.size(); ++pin) {
        auto& list = change_lists_[pin];
        // Few words leave at a time: the search gallops from the front, where they are, before
        // it halves, rather than halving the whole list.
        std::size_t bound = 1;
        while (bound < list.size() && change_word_time(list[bound]) < t) bound *= 2;
        const auto first_at_or_after = std::lower_bound(
            list.begin() + static_cast<std::ptrdiff_t>(bound / 2),
            list.begin() + static_cast<std::ptrdiff_t>(std::min(bound + 1, list.size())), t,
            [](std::uint64_t word, std::uint64_t time) { return change_word_time(word) < time; });
        const auto k = static_cast<std::size_t>(first_at_or_after - list.begin());
        if (k < 2) continue;
        const bool indexed = pin < change_indexes_.size() && change_indexes_[pin].covers(list);
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(k - 1));
        if (pin >= change_indexes_.size()) continue;
        // An index in step with the list forgets the words that left; any other is built again.
        if (indexed)
            change_indexes_[pin].drop_front(list, k - 1);
        else
            change_indexes_[pin].rebuild(list);
    }
}

void WaveformHistory::apply_engagement_rule(const std::vector<model::HistorySample>& batch) {
    if (history_storage_mode_ != HistoryStorageMode::AutoDisk || disk_spill_active_ || batch.empty())
        return;
    std::optional<std::uint64_t> spacing;
    if (batch.size() > 1) {
        spacing = base::sat_sub(batch.back().time_us, batch.front().time_us) / (batch.size() - 1);
    } else if (last_time_us_) {
        spacing = base::sat_sub(batch.front().time_us, *last_time_us_);
    }
    if (spacing && *spacing <= 1000) disk_spill_active_ = true;
}

void WaveformHistory::ingest_batch(std::vector<model::HistorySample> batch) { take_batch(batch); }

void WaveformHistory::take_batch(std::vector<model::HistorySample>& batch, const SampleChanges* changes) {
    if (batch.empty()) return;
    // A description of some other batch is no description of this one.
    if (changes && changes->samples() != batch.size()) changes = nullptr;
    if (segments_.empty()) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        segments_.push_back(model::CaptureSegment{segment_offset_us_, segment_offset_us_,
                                          static_cast<std::uint64_t>(std::max<long long>(ms, 0))});
        segment_start_pending_ = true;
    }
    apply_engagement_rule(batch);
    if (watched_pins_.empty()) {
        std::size_t pins = 0;
        for (const auto& s : batch) pins = std::max(pins, s.levels.size());
        watch_all_pins(pins, true);
    }
    append_pin_run(batch, segment_start_pending_, changes);
    segment_start_pending_ = false;
    const std::uint64_t newest = batch.back().time_us;
    samples_appended_ = base::sat_add(samples_appended_, batch.size());
    values_appended_ = base::sat_add(values_appended_, base::sat_mul(batch.size(), watched_pins_.size()));
    for (auto& s : batch) {
        note_levels_length(s.levels.size());
        memory_addresses_.push_back(&memory_samples_.emplace_back(std::move(s)));
    }
    batch.clear();
    last_time_us_ = newest;
    segments_.back().end_us = newest;
    spill_to_disk();
    grow_one_nearly_full_change_list();
}

void WaveformHistory::grow_one_nearly_full_change_list() {
    // A list that fills its storage moves whole to storage twice as large. Pins that change at
    // the same rate fill their lists together, and moving all of them in one batch would cost
    // that frame tens of milliseconds; growing at most one large list per batch, before it is
    // full, spreads the moves over many frames. Small lists are cheap to move and grow alone.
    constexpr std::size_t kLargeWords = std::size_t{1} << 15;
    std::vector<std::uint64_t>* fullest = nullptr;
    for (auto& list : change_lists_) {
        if (list.capacity() < kLargeWords || list.size() < list.capacity() / 8 * 7) continue;
        if (!fullest || list.size() * fullest->capacity() > fullest->size() * list.capacity()) fullest = &list;
    }
    if (fullest) fullest->reserve(fullest->capacity() * 2);
}

void WaveformHistory::poll_cache_writer() {
    cache_writer_.poll_completions();
    if (cache_writer_.error && !failure_)
        failure_ = "Waveform SSD cache failed; the completed recording data was preserved: " + *cache_writer_.error;
}

void WaveformHistory::apply_storage_settings(HistoryStorageMode mode, std::uint64_t ram_mib,
                                             std::uint64_t storage_gib) {
    history_storage_mode_ = mode;
    if (mode == HistoryStorageMode::DiskAlways) disk_spill_active_ = true;
    ram_buffer_mib_ = std::clamp<std::uint64_t>(ram_mib, 128, 8192);
    limit_storage(std::clamp<std::uint64_t>(storage_gib, 1, 2048));
    spill_to_disk();
}

void WaveformHistory::choose_storage_mode(HistoryStorageMode mode) {
    history_storage_mode_ = mode;
    if (mode == HistoryStorageMode::DiskAlways) {
        disk_spill_active_ = true;
        spill_to_disk();
    }
}

void WaveformHistory::limit_storage(std::uint64_t gib) {
    storage_limit_gib_ = gib;
    cache_writer_.configured_limit_bytes = gib << 30;
    if (cache_writer_.cache_directory) cache_writer_.effective_limit_bytes = cache_writer_.configured_limit_bytes;
}

void WaveformHistory::share_budget_of(const WaveformHistory& other) {
    history_storage_mode_ = other.history_storage_mode_;
    ram_buffer_mib_ = other.ram_buffer_mib_;
    storage_limit_gib_ = other.storage_limit_gib_;
}

void WaveformHistory::spill_to_disk() {
    const std::uint64_t block = std::max<std::uint64_t>(block_samples_, 1);
    cache_writer_.poll_completions();
    if (cache_writer_.error && !failure_) {
        failure_ = "Waveform SSD cache failed; recording was stopped to protect RAM: " + *cache_writer_.error;
        return;
    }
    const std::uint64_t capacity = ram_capacity_samples();
    // A snapshot reader holds the memory samples in place; they move once it lets go.
    const bool pinned = memory_pinned();
    if (history_storage_mode_ == HistoryStorageMode::MemoryOnly) {
        if (memory_samples_.size() > capacity && !pinned) {
            const auto drop = static_cast<std::ptrdiff_t>(memory_samples_.size() - capacity);
            const auto reused = std::min<std::ptrdiff_t>(
                drop, static_cast<std::ptrdiff_t>(kSpareSamples - std::min(kSpareSamples, spare_samples_.size())));
            // The decoder takes spares from the back: stacked newest first, they come back oldest
            // first, so each batch fills them in the order the store placed them in memory.
            const auto oldest = memory_samples_.begin();
            spare_samples_.insert(spare_samples_.end(), std::make_move_iterator(std::make_reverse_iterator(oldest + reused)),
                                 std::make_move_iterator(std::make_reverse_iterator(oldest)));
            memory_samples_.erase(memory_samples_.begin(), memory_samples_.begin() + drop);
            memory_addresses_.drop_front(static_cast<std::size_t>(drop));
            history_complete_ = false;
            trim_change_lists();
        }
        return;
    }
    if (history_storage_mode_ == HistoryStorageMode::AutoDisk && memory_samples_.size() > capacity)
        disk_spill_active_ = true;
    if (!disk_spill_active_) return;

    std::optional<CacheError> stop;
    bool moved = false;
    while (!pinned && base::sat_sub(memory_samples_.size(), capacity) >= block) {
        cache_writer_.poll_completions();
        if (auto e = cache_writer_.current_error()) {
            stop = e;
            break;
        }
        const auto& limit = cache_writer_.effective_limit_bytes;
        const DiskFree free = cache_writer_.probe_free_space();
        if ((limit && cache_writer_.bytes_written >= *limit) ||
            (free.ok && free.bytes <= (std::uint64_t{1} << 30))) {
            stop = CacheError{CacheErrorKind::StorageFull,
                              "waveform cache stopped before exhausting the SSD safety reserve"};
            break;
        }
        if (cache_writer_.blocks_in_flight >= 2) {
            stop = CacheError{CacheErrorKind::WouldBlock, "waveform cache writer queue is full"};
            break;
        }
        const auto count = static_cast<std::ptrdiff_t>(block);
        auto samples = std::make_shared<std::vector<model::HistorySample>>(
            std::make_move_iterator(memory_samples_.begin()),
            std::make_move_iterator(memory_samples_.begin() + count));
        if (auto e = cache_writer_.send_block(samples)) {
            // Not sent: the samples go back where they were.
            std::move(samples->begin(), samples->end(), memory_samples_.begin());
            stop = e;
            break;
        }
        memory_samples_.erase(memory_samples_.begin(), memory_samples_.begin() + count);
        memory_addresses_.drop_front(static_cast<std::size_t>(count));
        moved = true;
    }
    if (stop && stop->kind != CacheErrorKind::WouldBlock) {
        failure_ = "Waveform SSD cache failed; recording was stopped to protect RAM: " + stop->message;
        if (moved) trim_change_lists();
        return;
    }
    if (moved) trim_change_lists();
    const std::uint64_t budget = base::sat_mul(ram_buffer_mib_, std::uint64_t{1} << 20);
    // Over the budget because a reader holds the memory is no sign of a slow writer.
    if (!pinned && ram_usage_estimate() > budget && cache_writer_.blocks_in_flight >= 2) {
        char mib[64];
        std::snprintf(mib, sizeof mib, "%.1f", static_cast<double>(ram_buffer_mib_));
        failure_ = "Waveform SSD writer cannot keep up with capture; recording was stopped at " +
                  std::to_string(samples_appended_) + " samples before the " + mib +
                  " MB RAM buffer could overflow.";
    }
}

}  // namespace qv::capture