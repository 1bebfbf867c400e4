#include "capture/waveform_history.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "capture/change_word.h"
#include "support/waveform_history_probe.h"

namespace qv::capture {
namespace {

model::HistorySample sample(std::vector<std::uint8_t> levels, std::uint64_t time_us,
                     std::vector<std::uint8_t> drives = {}, std::uint64_t index = 0) {
    return model::HistorySample{model::to_pin_codes(levels), model::to_pin_codes(drives), index, time_us};
}

TEST(RamCapacity, ExamplesOfTheBudgetRule) {
    EXPECT_EQ(ram_capacity_for(512, 1000, 8), 3'946'521u);
    EXPECT_EQ(ram_capacity_for(512, 1000, 100), 556'579u);
    EXPECT_EQ(ram_capacity_for(512, 1000, 1000), 58'996u);
    EXPECT_EQ(ram_capacity_for(128, 1000, 100), 138'889u);
    EXPECT_EQ(ram_capacity_for(0, 1000, 8), 2000u);  // never below two blocks
}

TEST(BeginCapture, WithoutLastTimeStartsEmptyAtZero) {
    WaveformHistory h;
    capture::WaveformHistoryProbe::memory_samples(h).push_back(sample({1}, 5));
    capture::WaveformHistoryProbe::segments(h).push_back({0, 5, std::nullopt});
    h.begin_capture({3, 1}, 0);
    EXPECT_TRUE(h.memory_samples().empty());
    ASSERT_EQ(h.segments().size(), 1u);
    EXPECT_EQ(h.segments()[0].start_us, 0u);
    EXPECT_EQ(h.watched_pins(), (std::vector<std::size_t>{1, 3}));
}

TEST(WatchedPins, SortedUniqueWithListsUpToLargestIndex) {
    WaveformHistory h;
    h.set_watched_pins({5, 2, 5}, false);
    EXPECT_EQ(h.watched_pins(), (std::vector<std::size_t>{2, 5}));
    EXPECT_EQ(h.change_lists().size(), 6u);
    EXPECT_EQ(h.transition_counts().size(), 6u);
    capture::WaveformHistoryProbe::change_lists(h)[2].push_back(7);
    capture::WaveformHistoryProbe::change_lists(h)[5].push_back(9);
    // Kept: a pin the next capture does not watch keeps what was recorded of it, even past the
    // largest index now watched (a second scan on fewer pins lost every higher pin's traces).
    h.set_watched_pins({2, 3}, true);
    EXPECT_EQ(h.watched_pins(), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(h.change_lists().size(), 6u);
    EXPECT_EQ(h.change_lists()[2], std::vector<std::uint64_t>{7});
    EXPECT_EQ(h.change_lists()[5], std::vector<std::uint64_t>{9});
    // Not kept: the lists start afresh up to the largest index watched.
    h.set_watched_pins({2, 3}, false);
    EXPECT_EQ(h.change_lists().size(), 4u);
    EXPECT_TRUE(h.change_lists()[2].empty());
}

TEST(AppendPinChanges, TransitionsCountOnlyBetweenKnownLevels) {
    struct Case {
        std::vector<std::uint8_t> levels;
        std::uint64_t want_transitions;
        std::size_t want_words;
    };
    const Case cases[] = {
        {{1, 2, 0}, 2, 3},
        {{1, 3, 0}, 0, 3},
        {{1, 1, 1}, 0, 1},
    };
    for (const auto& c : cases) {
        WaveformHistory h;
        h.watch_all_pins(1, false);
        std::vector<model::HistorySample> run;
        for (std::size_t i = 0; i < c.levels.size(); ++i) run.push_back(sample({c.levels[i]}, i * 10));
        EXPECT_EQ(h.append_pin_changes(run, false), run.size());
        EXPECT_EQ(h.transition_counts()[0], c.want_transitions);
        EXPECT_EQ(h.change_lists()[0].size(), c.want_words);
    }
}

TEST(AppendPinChanges, DriveChangeAloneAppendsAndForceWritesEveryPin) {
    WaveformHistory h;
    h.watch_all_pins(2, false);
    h.append_pin_changes({sample({1, 0}, 0, {0, 3})}, false);
    h.append_pin_changes({sample({1, 0}, 10, {1, 3})}, false);
    ASSERT_EQ(h.change_lists()[0].size(), 2u);
    EXPECT_EQ(change_word_drive(h.change_lists()[0][1]), 2);  // drives 1
    EXPECT_EQ(change_word_drive(h.change_lists()[1][0]), 0);  // 3 counts as no driver data
    EXPECT_EQ(h.transition_counts()[0], 0u);
    h.append_pin_changes({sample({1, 0}, 20, {1, 3}), sample({1, 0}, 30, {1, 3})}, true);
    EXPECT_EQ(h.change_lists()[0].size(), 3u);  // only the first sample of a forced call
    EXPECT_EQ(h.change_lists()[1].size(), 2u);
    EXPECT_EQ(h.transition_counts()[1], 0u);
}

TEST(AppendPinChanges, ShortSampleSkipsPinAndTimeSaturatesInWordOnly) {
    WaveformHistory h;
    h.watch_all_pins(3, false);
    const std::uint64_t huge = (std::uint64_t{1} << 62);
    h.append_pin_changes({sample({1}, huge)}, false);
    EXPECT_TRUE(h.change_lists()[1].empty());
    EXPECT_EQ(change_word_time(h.change_lists()[0][0]), kChangeWordMaxTime);
}

// What the store must hold after a call: each sample in turn, each watched pin with a list, a
// word wherever the pin's level or drive code differs from its list's last word (every pin on
// the first sample of a forced call), and a transition between two known levels.
struct PlainLists {
    std::vector<std::vector<std::uint64_t>> lists;
    std::vector<std::uint64_t> transitions;

    void append(const std::vector<std::size_t>& watched, const std::vector<model::HistorySample>& samples, bool force) {
        for (std::size_t s = 0; s < samples.size(); ++s) {
            const model::HistorySample& sample = samples[s];
            for (const std::size_t p : watched) {
                if (p >= sample.levels.size() || p >= lists.size()) continue;
                auto& list = lists[p];
                const std::uint8_t level = sample.levels[p] & 3;
                const std::uint8_t code = drive_code_of(p < sample.drives.size() ? sample.drives[p] : -1);
                std::uint64_t time = sample.time_us;
                if (!list.empty()) {
                    const std::uint64_t last = list.back();
                    const bool same = change_word_level(last) == level && change_word_drive(last) == code;
                    if (same && !(force && s == 0)) continue;
                    const std::uint8_t was = change_word_level(last);
                    if (was != level && was != 3 && level != 3) ++transitions[p];
                    time = std::max(time, change_word_time(last));
                }
                list.push_back(make_change_word(time, code, level));
            }
        }
    }
};

// Samples of `pins` levels (and drives, when asked) where each pin changes with the given chance.
std::vector<model::HistorySample> changing_samples(std::mt19937_64& random, std::size_t count, std::size_t pins,
                                                   double chance, bool drives, std::uint64_t& time) {
    // A threshold on the raw draw: the distribution's floating-point draw made the unoptimised
    // sanitizer build spend over a minute on the long cases' samples alone.
    const auto threshold = chance >= 1.0 ? std::numeric_limits<std::uint64_t>::max()
                                         : static_cast<std::uint64_t>(chance * 0x1p64);
    const auto changes = [threshold](std::mt19937_64& r) { return r() <= threshold; };
    std::vector<std::uint8_t> levels(pins, 0), drive_codes(drives ? pins : 0, 3);
    std::vector<model::HistorySample> samples;
    for (std::size_t s = 0; s < count; ++s, time += 1000) {
        for (std::size_t p = 0; p < pins; ++p) {
            if (changes(random)) levels[p] = static_cast<std::uint8_t>(random() % 4);
            if (drives && changes(random)) drive_codes[p] = static_cast<std::uint8_t>(random() % 4);
        }
        samples.push_back(sample(levels, time, drive_codes));
    }
    return samples;
}

TEST(AppendPinChanges, BatchesMatchTheStraightforwardAppend) {
    struct Case {
        const char* name;
        std::size_t pins;
        double chance;  // of a pin changing between two samples
        bool drives;
        bool force;
        bool every_other_pin;  // watch only the even pins
        std::size_t short_at;  // a sample with fewer pins at this index, none when 0
        std::size_t batch = 40;  // samples per batch; a recording's whole run is far more
        bool step_back = false;  // one sample of each batch earlier than the one before it
    };
    const Case cases[] = {
        {"few change", 150, 0.02, true, false, false, 0},
        {"many change", 150, 0.5, true, false, false, 0},
        {"all change", 130, 1.0, true, false, false, 0},
        {"levels only", 64, 0.3, false, false, false, 0},
        {"fewer than a word of pins", 5, 0.4, true, false, false, 0},
        {"forced first sample", 70, 0.1, true, true, false, 0},
        {"a subset watched", 200, 0.3, true, false, true, 0},
        {"a shorter sample mid-batch", 100, 0.3, true, false, false, 17},
        {"long runs, on several threads", 70, 0.05, true, false, false, 0, 70000, true},
        {"long runs of a watched subset", 130, 0.02, false, true, true, 0, 66000, true},
    };
    for (const Case& c : cases) {
        std::mt19937_64 random(c.pins);
        std::vector<std::size_t> watched;
        for (std::size_t p = 0; p < c.pins; p += c.every_other_pin ? 2 : 1) watched.push_back(p);
        WaveformHistory h;
        h.set_watched_pins(watched, false);
        PlainLists plain{std::vector<std::vector<std::uint64_t>>(h.change_lists().size()),
                         std::vector<std::uint64_t>(h.change_lists().size(), 0)};
        std::uint64_t time = 0;
        for (int batch = 0; batch < 4; ++batch) {
            auto samples = changing_samples(random, c.batch, c.pins, c.chance, c.drives, time);
            if (c.step_back) samples[c.batch / 2].time_us -= 2500;
            if (c.short_at && batch == 1) {
                samples[c.short_at].levels.resize(c.pins / 2);
                if (c.drives) samples[c.short_at].drives.resize(c.pins / 2);
            }
            h.append_pin_changes(samples, c.force);
            plain.append(watched, samples, c.force);
        }
        EXPECT_EQ(h.change_lists(), plain.lists) << c.name;
        EXPECT_EQ(h.transition_counts(), plain.transitions) << c.name;
        for (std::size_t p = 0; p < h.change_lists().size(); ++p) {
            const ChangeIndex* index = h.change_index(p);
            ASSERT_NE(index, nullptr) << c.name << ", pin " << p;
            ChangeIndex one_by_one;
            for (const std::uint64_t word : h.change_lists()[p]) one_by_one.append(word);
            EXPECT_EQ(index->first_words(h.change_lists()[p], 0, h.change_lists()[p].size(), 0xFF),
                      one_by_one.first_words(h.change_lists()[p], 0, h.change_lists()[p].size(), 0xFF))
                << c.name << ", pin " << p;
        }
    }
}

TEST(LoadRecording, WithoutSamplesKeepsSegmentTimes) {
    WaveformHistory h;
    h.load_recording({}, {0}, {{50, 70, std::nullopt}, {90, 120, 5}});
    EXPECT_EQ(h.segments()[1].start_us, 90u);
    EXPECT_EQ(h.last_time_us(), 120u);
}

TEST(CollectComplete, RolledOverMemoryOnlyHistoryRefuses) {
    WaveformHistory h;
    h.choose_storage_mode(HistoryStorageMode::MemoryOnly);
    capture::WaveformHistoryProbe::ram_buffer_mib(h) = 0;  // capacity = two blocks
    capture::WaveformHistoryProbe::block_samples(h) = 2;
    h.watch_all_pins(1, false);
    std::vector<model::HistorySample> batch;
    for (std::uint64_t i = 0; i < 6; ++i) batch.push_back(sample({static_cast<std::uint8_t>(i & 1)}, i * 5000));
    h.ingest_batch(batch);
    EXPECT_EQ(h.memory_samples().size(), 4u);
    EXPECT_FALSE(h.history_complete());
    auto all = h.collect_complete();
    ASSERT_FALSE(all.ok());
    EXPECT_EQ(all.error(), kRolledOverText);
    // Change lists keep one word before the first memory sample, then the rest.
    EXPECT_EQ(change_word_time(h.change_lists()[0].front()), 5000u);
    h.clear_samples();
    EXPECT_TRUE(h.history_complete());
}

// Samples that roll out of a memory-only history are kept, up to a bound, for the intake to
// decode into; a clear lets them go.
TEST(IngestBatch, RollOverKeepsBoundedSparesForReuse) {
    WaveformHistory h;
    h.choose_storage_mode(HistoryStorageMode::MemoryOnly);
    capture::WaveformHistoryProbe::ram_buffer_mib(h) = 0;
    capture::WaveformHistoryProbe::block_samples(h) = 2;
    h.watch_all_pins(1, false);
    std::vector<model::HistorySample> batch;
    for (std::uint64_t i = 0; i < 6; ++i) batch.push_back(sample({static_cast<std::uint8_t>(i & 1)}, i * 5000));
    h.ingest_batch(batch);
    ASSERT_EQ(h.spare_samples().size(), 2u);
    EXPECT_EQ(h.spare_samples()[0].levels.capacity(), 1u);  // the storage itself, not an empty sample
    // Spares are taken from the back: the oldest comes back first, as the store placed them.
    EXPECT_EQ(h.spare_samples().back().time_us, 0u);
    EXPECT_EQ(h.spare_samples().front().time_us, 5000u);

    batch.clear();
    for (std::uint64_t i = 0; i < WaveformHistory::kSpareSamples + 10; ++i) batch.push_back(sample({0}, 40'000 + i));
    h.ingest_batch(batch);
    EXPECT_EQ(h.memory_samples().size(), 4u);
    EXPECT_EQ(h.spare_samples().size(), WaveformHistory::kSpareSamples);
    h.clear_samples();
    EXPECT_TRUE(h.spare_samples().empty());
}

TEST(IngestBatch, LargeChangeListsGrowOneAtATime) {
    // Four pins that change in every sample fill their lists together; a batch that moved all
    // of them to larger storage at once would stall its frame.
    WaveformHistory h;
    h.choose_storage_mode(HistoryStorageMode::MemoryOnly);
    capture::WaveformHistoryProbe::ram_buffer_mib(h) = 1024;
    h.watch_all_pins(4, false);
    std::vector<const std::uint64_t*> where(4, nullptr);
    std::vector<std::size_t> capacity(4, 0);
    std::uint64_t t = 0;
    std::size_t large_moves = 0;
    for (int b = 0; b < 600; ++b) {
        std::vector<model::HistorySample> batch;
        for (int i = 0; i < 128; ++i, ++t) {
            const auto level = static_cast<std::uint8_t>(t & 1);
            batch.push_back(sample({level, level, level, level}, t * 2000));
        }
        h.ingest_batch(std::move(batch));
        std::size_t moved_this_batch = 0;
        for (std::size_t p = 0; p < 4; ++p) {
            const auto& list = h.change_lists()[p];
            ASSERT_EQ(list.size(), t) << p;
            if (list.data() != where[p] && capacity[p] >= (std::size_t{1} << 15)) ++moved_this_batch;
            where[p] = list.data();
            capacity[p] = list.capacity();
        }
        EXPECT_LE(moved_this_batch, 1u) << "batch " << b;
        large_moves += moved_this_batch;
    }
    EXPECT_GE(large_moves, 4u);  // every list went past 32 Ki words, and moved
}

TEST(IngestBatch, EngagementRuleOnSpacing) {
    WaveformHistory dense;
    dense.ingest_batch({sample({1}, 0), sample({0}, 1000)});
    EXPECT_TRUE(dense.disk_spill_active());
    WaveformHistory sparse;
    sparse.ingest_batch({sample({1}, 0), sample({0}, 1001)});
    EXPECT_FALSE(sparse.disk_spill_active());
    sparse.ingest_batch({sample({1}, 2001)});  // single sample against last time
    EXPECT_TRUE(sparse.disk_spill_active());
    ASSERT_EQ(sparse.segments().size(), 1u);
    EXPECT_EQ(sparse.segments()[0].end_us, 2001u);
    EXPECT_EQ(sparse.samples_appended(), 3u);
}

}  // namespace
}  // namespace qv::capture