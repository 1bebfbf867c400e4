#include <gtest/gtest.h>

#include "capture/waveform_history.h"
#include "support/test_files.h"
#include "support/waveform_history_probe.h"
#include "waveform/cached_span.h"
#include "waveform/capture_status.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace qv::capture {
namespace {

// A history whose RAM capacity is two blocks of ten samples, caching under `dir`.
void small_budget(WaveformHistory& h, const std::filesystem::path& dir,
                  std::uint64_t free_bytes = std::uint64_t{100} << 30) {
    capture::WaveformHistoryProbe::block_samples(h) = 10;
    capture::WaveformHistoryProbe::ram_buffer_mib(h) = 0;
    capture::WaveformHistoryProbe::cache_writer(h).cache_root = dir;
    capture::WaveformHistoryProbe::cache_writer(h).free_space_probe = [free_bytes] { return DiskFree{true, free_bytes}; };
}

std::vector<model::HistorySample> make_samples(std::uint64_t first, std::uint64_t count) {
    std::vector<model::HistorySample> out;
    for (std::uint64_t i = first; i < first + count; ++i) {
        std::vector<std::uint8_t> levels = {static_cast<std::uint8_t>(i & 1), static_cast<std::uint8_t>((i >> 3) & 1), 2};
        std::vector<std::uint8_t> drives;
        if (i % 7 == 0) drives = {1, 0, 2};
        out.push_back(model::HistorySample{model::to_pin_codes(levels), model::to_pin_codes(drives), i, i * 100});
    }
    return out;
}

// Feeds samples in batches of five, as frames would, flushing between batches
// so the writer keeps up.
std::vector<model::HistorySample> capture(WaveformHistory& h, std::uint64_t count, bool settle = true) {
    auto all = make_samples(0, count);
    for (std::uint64_t i = 0; i < count; i += 5) {
        h.ingest_batch(std::vector<model::HistorySample>(all.begin() + i, all.begin() + std::min(i + 5, count)));
        if (settle) (void)h.flush_cache();
    }
    return all;
}

TEST(CacheSpill, SmallBudgetSpillsBlocksAndCollectsExactlyWhatWentIn) {
    const auto dir = test::fresh_test_dir("scanner");
    WaveformHistory h;
    small_budget(h, dir);
    const auto all = capture(h, 137);
    EXPECT_TRUE(h.disk_spill_active());
    EXPECT_FALSE(h.failure()) << *h.failure();
    EXPECT_GE(h.memory_samples().size(), h.ram_capacity_samples());
    EXPECT_LT(h.memory_samples().size(), h.ram_capacity_samples() + 10);
    ASSERT_FALSE(h.cache_writer().cached_blocks.empty());
    EXPECT_EQ(h.cache_writer().cached_blocks[0].path.filename(), "block-00000000.qmhist");
    const auto collected = h.collect_complete();
    ASSERT_TRUE(collected.ok()) << collected.error();
    ASSERT_EQ(collected->size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ((*collected)[i].index, all[i].index);
        EXPECT_EQ((*collected)[i].time_us, all[i].time_us);
        EXPECT_EQ((*collected)[i].levels, all[i].levels);
    }
    // Change lists only describe the memory part, starting at its first sample's state.
    EXPECT_LE((h.change_lists()[0].front() >> 4), h.memory_samples().front().time_us);
}

// The lanes draw nothing of what only the cache holds: the plot is told which span that is.
TEST(CacheSpill, TheSpanOnlyTheCacheHoldsRunsFromTheStartToTheFirstSampleInMemory) {
    const auto dir = test::fresh_test_dir("scanner");
    WaveformHistory in_memory;
    small_budget(in_memory, dir);
    capture(in_memory, 15);
    EXPECT_EQ(waveform::cached_only_span(in_memory), std::nullopt);

    WaveformHistory h;
    small_budget(h, dir);
    capture(h, 137);
    ASSERT_TRUE(h.disk_spill_active());
    const auto span = waveform::cached_only_span(h);
    ASSERT_TRUE(span);
    EXPECT_EQ(*span, (waveform::TimeSpanUs{0, h.memory_samples().front().time_us}));
    EXPECT_GT(span->to_us, 0u);
    h.clear_samples();
    EXPECT_EQ(waveform::cached_only_span(h), std::nullopt);
}

TEST(CacheSpill, ClearingRemovesTheCacheDirectoryUnlessASaveHoldsIt) {
    const auto dir = test::fresh_test_dir("scanner");
    WaveformHistory h;
    small_budget(h, dir);
    capture(h, 60);
    ASSERT_TRUE(h.cache_writer().cache_directory);
    const auto first = h.cache_writer().cache_directory->path();
    SharedCacheDirectory save_holds = h.cache_writer().cache_directory;
    h.clear_samples();
    EXPECT_TRUE(std::filesystem::exists(first));
    save_holds.reset();
    EXPECT_FALSE(std::filesystem::exists(first));
    capture(h, 60);
    ASSERT_TRUE(h.cache_writer().cache_directory);
    EXPECT_NE(h.cache_writer().cache_directory->path(), first);  // a new name
    EXPECT_EQ(h.cache_writer().cached_blocks[0].path.filename(), "block-00000000.qmhist");
}

TEST(CacheSpill, FailedBlockWriteKeepsSamplesAndStopsCaptureTruthfully) {
    const auto dir = test::fresh_test_dir("scanner");
    WaveformHistory h;
    small_budget(h, dir);
    capture(h, 35);  // first block written
    ASSERT_TRUE(h.cache_writer().cache_directory);
    ASSERT_EQ(h.cache_writer().next_block_number, 1u);
    // Make the next block's file impossible to create.
    std::filesystem::create_directory(h.cache_writer().cache_directory->path() / "block-00000001.qmhist");
    auto all = make_samples(0, 60);
    for (std::uint64_t i = 35; i < 60; i += 5) {
        h.ingest_batch(std::vector<model::HistorySample>(all.begin() + i, all.begin() + i + 5));
        (void)h.flush_cache();
    }
    ASSERT_TRUE(h.failure());
    EXPECT_EQ(h.failure()->rfind("Waveform SSD cache failed; recording was stopped to protect RAM: ", 0), 0u);
    // The data stays complete: nothing of the failed block is lost.
    const auto collected = h.collect_complete();
    ASSERT_TRUE(collected.ok()) << collected.error();
    ASSERT_EQ(collected->size(), 60u);
    for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ((*collected)[i].index, i);
    EXPECT_GT(h.cache_writer().samples_retained_after_failure, 0u);
    // And the count the window shows is what a save writes.
    EXPECT_EQ(waveform::retained_sample_count(h), collected->size());

    // Room made again, the next capture kept beside this one writes its blocks rather than
    // stopping on the old failure.
    ASSERT_TRUE(h.take_failure());
    std::filesystem::remove(h.cache_writer().cache_directory->path() / "block-00000001.qmhist");
    h.keep_previous_scans(true);
    const std::size_t blocks_before = h.cache_writer().cached_blocks.size();
    h.begin_capture({0, 1, 2}, 5);
    // Larger blocks, so the first batch does not send the two blocks the stopped capture left
    // over at once: with this test's empty RAM budget that alone reads as a writer falling behind.
    capture::WaveformHistoryProbe::block_samples(h) = 20;
    auto more = make_samples(60, 40);
    for (std::uint64_t i = 0; i < 40; i += 5) {
        h.ingest_batch(std::vector<model::HistorySample>(more.begin() + i, more.begin() + i + 5));
        (void)h.flush_cache();
    }
    EXPECT_FALSE(h.failure()) << *h.failure();
    EXPECT_GT(h.cache_writer().cached_blocks.size(), blocks_before);
}

TEST(CacheSpill, LowFreeSpaceStopsBeforeWriting) {
    const auto dir = test::fresh_test_dir("scanner");
    WaveformHistory h;
    small_budget(h, dir, std::uint64_t{1} << 30);
    capture(h, 40);
    ASSERT_TRUE(h.failure());
    const std::string tail = "waveform cache stopped before exhausting the SSD safety reserve";
    EXPECT_EQ(h.failure()->substr(h.failure()->size() - tail.size()), tail);
    EXPECT_FALSE(h.cache_writer().cache_directory);
    EXPECT_EQ(h.memory_samples().size(), 40u);
}

TEST(CacheSpill, StorageLimitStopsAtFirstBlockOverTheLimit) {
    const auto dir = test::fresh_test_dir("scanner");
    WaveformHistory h;
    small_budget(h, dir);
    capture::WaveformHistoryProbe::cache_writer(h).configured_limit_bytes = 1;  // one block already passes it
    capture(h, 60);
    ASSERT_TRUE(h.failure());
    EXPECT_NE(h.failure()->find("SSD safety reserve"), std::string::npos);
    EXPECT_EQ(h.cache_writer().cached_blocks.size(), 1u);
    EXPECT_EQ(h.collect_complete()->size(), 60u);
}

TEST(CacheSpill, AtMostTwoBlocksInFlightThenTheBudgetStopsTheCapture) {
    const auto dir = test::fresh_test_dir("scanner");
    WaveformHistory h;
    small_budget(h, dir);
    h.watch_all_pins(3, false);
    capture::WaveformHistoryProbe::disk_spill_active(h) = true;
    h.ingest_batch(make_samples(0, 100));  // 80 over capacity: at most two blocks go
    EXPECT_LE(h.cache_writer().blocks_in_flight, 2u);
    if (h.cache_writer().blocks_in_flight == 2) {
        // A writer that cannot keep up stops the capture before the budget (0 MiB here) overflows.
        EXPECT_EQ(h.failure(), "Waveform SSD writer cannot keep up with capture; recording was stopped at 100 "
                             "samples before the 0.0 MB RAM buffer could overflow.");
    }
    EXPECT_EQ(h.collect_complete()->size(), 100u);
    EXPECT_EQ(h.cache_writer().blocks_in_flight, 0u);
    EXPECT_FALSE(h.flush_cache());  // nothing in flight: returns at once
}

TEST(CacheSpill, ViewPollTellsTheDataWasPreservedAfterAWriteFailure) {
    const auto dir = test::fresh_test_dir("scanner");
    WaveformHistory h;
    small_budget(h, dir);
    capture(h, 35);
    std::filesystem::create_directory(h.cache_writer().cache_directory->path() / "block-00000001.qmhist");
    auto all = make_samples(35, 10);
    h.ingest_batch(all);
    (void)h.flush_cache();
    (void)h.take_failure();  // the frame loop took the capture-stop text
    h.poll_cache_writer();
    ASSERT_TRUE(h.failure());
    EXPECT_EQ(h.failure()->rfind("Waveform SSD cache failed; the completed recording data was preserved: ", 0), 0u);
    EXPECT_EQ(h.collect_complete()->size(), 45u);
}

TEST(CacheSpill, StorageSettingsAreClampedAndMirroredInTheWriter) {
    WaveformHistory h;
    h.apply_storage_settings(HistoryStorageMode::DiskAlways, 1, 0);
    EXPECT_TRUE(h.disk_spill_active());
    EXPECT_EQ(h.ram_buffer_mib(), 128u);
    EXPECT_EQ(h.storage_limit_gib(), 1u);
    EXPECT_EQ(h.cache_writer().configured_limit_bytes, std::uint64_t{1} << 30);
    EXPECT_FALSE(h.cache_writer().effective_limit_bytes);  // no cache directory yet
    h.apply_storage_settings(HistoryStorageMode::AutoDisk, 100000, 5000);
    EXPECT_EQ(h.ram_buffer_mib(), 8192u);
    EXPECT_EQ(h.storage_limit_gib(), 2048u);
}

TEST(CacheSpill, DiskAlwaysEngagesFromClear) {
    WaveformHistory h;
    capture::WaveformHistoryProbe::storage_mode(h) = HistoryStorageMode::DiskAlways;
    h.clear_samples();
    EXPECT_TRUE(h.disk_spill_active());
}

// A snapshot for another thread reads what collect_complete reads: written blocks from their
// files, blocks in flight from memory, then the memory samples.
TEST(CacheSpill, SnapshotCollectsWhatTheStoreHolds) {
    const auto dir = test::fresh_test_dir("scanner");
    for (const bool settle : {true, false}) {
        WaveformHistory h;
        small_budget(h, dir);
        capture(h, 137, settle);  // unsettled, blocks are still in flight
        auto snapshot = h.snapshot_retained();
        ASSERT_TRUE(snapshot.ok()) << snapshot.error();
        EXPECT_TRUE(h.memory_pinned());
        const auto read = collect_snapshot(std::move(snapshot.value()));
        EXPECT_FALSE(h.memory_pinned());
        ASSERT_TRUE(read.ok()) << read.error();
        // A block read back from its file has drive codes where one still in flight has none.
        const auto whole = h.collect_complete();
        ASSERT_EQ(read->size(), whole->size()) << "settled " << settle;
        for (std::size_t i = 0; i < read->size(); ++i) {
            ASSERT_EQ((*read)[i].index, (*whole)[i].index);
            ASSERT_EQ((*read)[i].time_us, (*whole)[i].time_us);
            ASSERT_EQ((*read)[i].levels, (*whole)[i].levels) << "settled " << settle << " at " << i;
        }
    }
}

TEST(CacheSpill, PinnedMemoryStaysInPlaceUntilTheReaderLetsGo) {
    const auto dir = test::fresh_test_dir("scanner");
    WaveformHistory h;
    small_budget(h, dir);
    const auto all = capture(h, 60);
    auto snapshot = h.snapshot_retained();
    ASSERT_TRUE(snapshot.ok());
    std::vector<const model::HistorySample*> pinned;
    for (std::size_t k = 0; k < snapshot->memory.size(); ++k) pinned.push_back(snapshot->memory[k]);
    const std::size_t held = h.memory_samples().size();

    // The capture goes on: nothing leaves memory while the pin is held, and nothing moves.
    for (std::uint64_t i = 60; i < 120; i += 5) h.ingest_batch(make_samples(i, 5));
    EXPECT_EQ(h.memory_samples().size(), held + 60);
    for (std::size_t k = 0; k < pinned.size(); ++k) ASSERT_EQ(pinned[k], &h.memory_samples()[k]);
    const auto read = collect_snapshot(std::move(snapshot.value()));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->size(), 60u);
    EXPECT_EQ(read->back(), all.back());

    // Let go, the next batches spill down to the budget again.
    for (std::uint64_t i = 120; i < 200; i += 5) {
        h.ingest_batch(make_samples(i, 5));
        (void)h.flush_cache();
    }
    EXPECT_LT(h.memory_samples().size(), h.ram_capacity_samples() + 10);
    EXPECT_EQ(h.collect_complete()->size(), 200u);
}

// The snapshot's addresses come from a log the store keeps in step with its memory samples, in
// chunks: a rolling store drops from the front across chunk edges, and a snapshot taken at any
// point names exactly the samples in memory then, however many come in after it.
TEST(CacheSpill, SnapshotAddressesFollowARollingStoreAcrossChunks) {
    WaveformHistory h;
    h.choose_storage_mode(HistoryStorageMode::MemoryOnly);
    capture::WaveformHistoryProbe::block_samples(h) = 3'000;
    capture::WaveformHistoryProbe::ram_buffer_mib(h) = 0;
    constexpr std::uint64_t kBatch = 1'000;
    std::uint64_t next = 0;
    for (int round = 0; round < 12; ++round) {
        for (int b = 0; b < 2; ++b, next += kBatch) h.ingest_batch(make_samples(next, kBatch));
        // The history rolled over, so the snapshot is taken the way the store lends it to a reader.
        capture::WaveformHistoryProbe::history_complete(h) = true;
        auto snapshot = h.snapshot_retained();
        ASSERT_TRUE(snapshot.ok());
        const SampleAddressView& view = snapshot->memory;
        ASSERT_EQ(view.size(), h.memory_samples().size()) << "round " << round;
        for (std::size_t k = 0; k < view.size(); ++k) ASSERT_EQ(view[k], &h.memory_samples()[k]) << round << " " << k;

        // More than a chunk comes in while it is held: the view still names the same samples.
        const std::uint64_t first = h.memory_samples().front().index;
        const std::size_t held = view.size();
        for (int b = 0; b < 5; ++b, next += kBatch) h.ingest_batch(make_samples(next, kBatch));
        const auto read = collect_snapshot(std::move(snapshot.value()));
        ASSERT_TRUE(read.ok());
        ASSERT_EQ(read->size(), held);
        for (std::size_t k = 0; k < held; ++k) ASSERT_EQ((*read)[k].index, first + k) << round;
    }
}

TEST(CacheSpill, ClearingWaitsForAReaderAndAStoppedReaderLetsGo) {
    const auto dir = test::fresh_test_dir("scanner");
    WaveformHistory h;
    small_budget(h, dir);
    capture(h, 60);
    auto snapshot = h.snapshot_retained();
    ASSERT_TRUE(snapshot.ok());
    std::atomic<bool> reader_done{false};
    std::thread reader([&reader_done, taken = std::move(snapshot.value())]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reader_done = true;
        (void)collect_snapshot(std::move(taken));
    });
    h.clear_samples();
    EXPECT_TRUE(reader_done);
    EXPECT_TRUE(h.memory_samples().empty());
    reader.join();

    capture(h, 60);
    const std::atomic<bool> stop{true};
    const auto stopped = collect_snapshot(std::move(h.snapshot_retained().value()), &stop);
    EXPECT_EQ(stopped.error(), "stopped");
    EXPECT_FALSE(h.memory_pinned());
}

TEST(CacheSpill, NoSnapshotOfARolledOverHistory) {
    WaveformHistory h;
    capture::WaveformHistoryProbe::history_complete(h) = false;
    EXPECT_EQ(h.snapshot_retained().error(), kRolledOverText);
}

}  // namespace
// Packed rows go into the store a batch at a time and leave it as the same samples would: the
// same segments, times and retained rows whether they stay in memory or spill, and the same
// change words while they stay.
TEST(CacheSpill, PackedRowsLoadAsTheirSamplesWould) {
    model::PackedRows rows(3);
    std::uint64_t time = 1'000;
    for (std::uint64_t i = 0; i < 2'537; ++i) {
        const std::uint8_t levels[3] = {static_cast<std::uint8_t>(i & 1), static_cast<std::uint8_t>((i / 7) % 4), 2};
        time += i % 5 == 0 ? 0 : 10;  // some rows share a time
        rows.push_back(time, levels);
    }
    for (const bool spill : {false, true}) {
        const auto dir = test::fresh_test_dir(spill ? "rows-spill" : "rows-memory");
        WaveformHistory whole, batched;
        if (spill) {
            small_budget(whole, dir / "whole");
            small_budget(batched, dir / "batched");
        }
        std::vector<model::HistorySample> samples;
        rows.append_samples(0, rows.size(), samples);
        whole.load_recording(std::move(samples), {0, 1, 2}, {});
        batched.load_recording_rows(rows, {0, 1, 2}, {});
        EXPECT_FALSE(batched.failure()) << *batched.failure();
        EXPECT_EQ(batched.disk_spill_active(), whole.disk_spill_active());
        // Spilled rows take their change words with them, as far as each store spilled.
        if (!spill) {
            EXPECT_EQ(batched.change_lists(), whole.change_lists());
        }
        EXPECT_EQ(batched.transition_counts(), whole.transition_counts());
        EXPECT_EQ(batched.segments(), whole.segments());
        EXPECT_EQ(batched.last_time_us(), whole.last_time_us());
        EXPECT_EQ(batched.samples_appended(), whole.samples_appended());
        const auto from_whole = whole.collect_complete();
        const auto from_batches = batched.collect_complete();
        ASSERT_TRUE(from_whole.ok() && from_batches.ok());
        ASSERT_EQ(from_batches->size(), rows.size());
        EXPECT_TRUE(*from_batches == *from_whole) << spill;
        // Either road leaves no more in memory than the budget and one cache block: a recording
        // handed over whole spills as its rows do, not two blocks and the rest kept.
        if (spill) {
            for (const WaveformHistory* store : {&whole, &batched})
                EXPECT_LT(store->memory_samples().size(), store->ram_capacity_samples() + 10);
        }
    }
}

}  // namespace qv::capture