/*
 * Writes block files on one worker thread while the calling side keeps the books. send_block makes
 * the directory and thread when needed, queues a job and records the block as InFlight. The worker
 * writes the file and sends a result, which poll_completions or flush passes to apply_completion
 * to update the entry and counters. The worker never touches cached_blocks or the counters, so
 * they need no lock while one thread makes all the calls. shutdown ends the thread and resets the
 * state, after which send_block can start afresh.
 */
#include "capture/cache_writer.h"

#include "formats/cache/history_block.h"
#include "platform/channel.h"
#include "platform/temp_dir.h"
#include "base/saturating.h"

namespace qv::capture {

struct WaveformCacheWriter::Channels {
    platform::Sender<BlockWriteJob> jobs;
    platform::Receiver<BlockWriteResult> results;
};

namespace {

constexpr std::size_t kJobDepth = 2;
// One more than kJobDepth: starting from an empty result queue, two queued jobs and the one being
// written can all be answered before anyone polls.
constexpr std::size_t kResultDepth = 3;

// What the writer thread takes: the jobs to write and where to answer them.
struct WriterEnds {
    platform::Receiver<BlockWriteJob> jobs;
    platform::Sender<BlockWriteResult> results;
};

// Body of the writer thread: write each job and answer it, until the UI side
// drops the job sender (then the queued jobs are still written) or the results.
Unit history_cache_worker(WriterEnds ends, const platform::WorkerFlags&) {
    for (;;) {
        std::optional<BlockWriteJob> job = ends.jobs.recv();
        if (!job) return Unit{};
        BlockWriteResult result;
        result.path = job->path;
        result.sample_count = job->samples ? job->samples->size() : 0;
        static const std::vector<model::HistorySample> kNone;
        result.outcome = formats::cache::write_history_block(job->path, job->samples ? *job->samples : kNone);
        // Released before the send, so that by the time the result is applied the worker no longer
        // keeps the samples in memory.
        job->samples.reset();  // the UI side keeps its own reference until it applies the result
        if (!ends.results.send(std::move(result))) return Unit{};
    }
}

}  // namespace

WaveformCacheWriter::WaveformCacheWriter() = default;

WaveformCacheWriter::~WaveformCacheWriter() { shutdown(); }

DiskFree WaveformCacheWriter::probe_free_space() const {
    // Without a custom probe this picks the same root as ensure_directory, so the space measured
    // is that of the volume the blocks go to.
    if (free_space_probe) return free_space_probe();
    if (!cache_root.empty()) return disk_free_bytes(cache_root);
    auto root = platform::private_temp_dir();
    if (!root) return {};
    return disk_free_bytes(*root);
}

void WaveformCacheWriter::poll_completions() {
    if (!channels_) return;
    for (;;) {
        auto next = channels_->results.try_recv();
        if (!next.has_value()) return;
        apply_completion(std::move(*next));
    }
}

void WaveformCacheWriter::apply_completion(BlockWriteResult result) {
    blocks_in_flight = base::sat_sub(blocks_in_flight, 1);
    samples_in_flight = base::sat_sub(samples_in_flight, result.sample_count);
    model::CachedBlock* block = nullptr;
    for (auto& b : cached_blocks) {
        // The block number in the file name makes the path identify the entry. The entry may be
        // gone by now; block then stays null.
        if (b.state == model::CachedBlock::State::InFlight && b.path == result.path) {
            block = &b;
            break;
        }
    }
    if (result.outcome.ok()) {
        samples_written = base::sat_add(samples_written, result.sample_count);
        bytes_written = base::sat_add(bytes_written, result.outcome.value());
        if (block) {
            block->state = model::CachedBlock::State::Written;
            block->samples.reset();
        } else {
            // The file exists even though its entry does not, so it is listed again, with no
            // samples in memory.
            cached_blocks.push_back({result.path, result.sample_count, model::CachedBlock::State::Written, nullptr});
        }
        return;
    }
    // Stays set until shutdown; a later successful write does not clear it.
    error = result.outcome.error();
    if (block) {
        // The file is gone but the samples are still here: keep them in memory.
        block->state = model::CachedBlock::State::WriteFailed;
        samples_retained_after_failure = base::sat_add(samples_retained_after_failure, block->sample_count);
    }
}

std::optional<CacheError> WaveformCacheWriter::current_error() const {
    if (error) return CacheError{CacheErrorKind::Other, *error};
    return std::nullopt;
}

std::optional<CacheError> WaveformCacheWriter::flush() {
    poll_completions();
    // A failed write no longer fails a flush: its samples are held in memory.
    while (blocks_in_flight > 0) {
        if (!channels_)
            return CacheError{CacheErrorKind::BrokenPipe,
                              "waveform cache writer completion channel is unavailable"};
        // Blocks until the worker answers. Each answer lowers blocks_in_flight by one, which ends
        // the loop; an empty value means the worker has gone and the remaining blocks will never
        // be answered.
        std::optional<BlockWriteResult> next = channels_->results.recv();
        if (!next)
            return CacheError{CacheErrorKind::BrokenPipe,
                              "waveform cache writer stopped before flushing queued blocks"};
        apply_completion(std::move(*next));
    }
    return std::nullopt;
}

void WaveformCacheWriter::shutdown() {
    if (channels_) {
        // Dropping the job sender lets the thread write what is queued and end.
        platform::Receiver<BlockWriteResult> results = std::move(channels_->results);
        { auto drop = std::move(channels_->jobs); }
        (void)worker_.join();
        channels_.reset();
    }
    cached_blocks.clear();
    blocks_in_flight = samples_in_flight = samples_written = bytes_written = 0;
    samples_retained_after_failure = 0;
    // Numbering can restart at zero because the next block goes into a newly made directory with a
    // different name.
    next_block_number = 0;
    error.reset();
    effective_limit_bytes.reset();
    cache_directory.reset();
}

std::optional<CacheError> WaveformCacheWriter::ensure_directory() {
    if (cache_directory) return std::nullopt;
    const DiskFree free = probe_free_space();
    if (free.ok) {
        // Nine tenths of the free space, capped by the configured limit. With 5,000,000,000 bytes
        // free the limit is 4,500,000,000; with 20,000,000,000 free, the default cap of 10 GiB
        // wins over 18,000,000,000. Dividing first keeps the product from overflowing.
        std::uint64_t limit = (free.bytes / 10) * 9;
        if (configured_limit_bytes && *configured_limit_bytes < limit) limit = *configured_limit_bytes;
        effective_limit_bytes = limit;
    } else {
        effective_limit_bytes = configured_limit_bytes;
    }
    std::filesystem::path root = cache_root;
    if (root.empty()) {
        auto private_root = platform::private_temp_dir();
        if (!private_root) return CacheError{CacheErrorKind::Other, private_root.error()};
        root = *private_root;
    }
    auto made = create_cache_directory(root);
    if (!made) {
        const auto kind = made.error().kind == CacheDirectoryError::Kind::AlreadyExists
                              ? CacheErrorKind::AlreadyExists
                              : CacheErrorKind::Other;
        return CacheError{kind, made.error().message};
    }
    cache_directory = std::move(made.value());
    return std::nullopt;
}

std::optional<CacheError> WaveformCacheWriter::ensure_thread() {
    if (channels_) return std::nullopt;
    auto [job_tx, job_rx] = platform::make_bounded_channel<BlockWriteJob>(kJobDepth);
    auto [result_tx, result_rx] = platform::make_bounded_channel<BlockWriteResult>(kResultDepth);
    worker_ = platform::WorkerThread<Unit>{};
    if (!worker_.start(WriterEnds{std::move(job_rx), std::move(result_tx)}, history_cache_worker))
        return CacheError{CacheErrorKind::BrokenPipe, "waveform cache writer could not be started"};
    // Set only once the thread has started, so a non-null channels_ means a worker was started,
    // and a failed start is tried again by the next send_block.
    channels_ = std::make_unique<Channels>(Channels{std::move(job_tx), std::move(result_rx)});
    return std::nullopt;
}

// block must not be null, since its size is read here. The entry, number and counters change only
// after the job is queued, so after WouldBlock the caller can offer the same block again and it
// gets the same number.
std::optional<CacheError> WaveformCacheWriter::send_block(const model::SharedSamples& block) {
    if (auto e = ensure_directory()) return e;
    if (auto e = ensure_thread()) return e;
    if (!channels_) return CacheError{CacheErrorKind::BrokenPipe, "waveform cache writer is unavailable"};
    auto path = cache_directory->path() / formats::cache::history_block_file_name(next_block_number);
    switch (channels_->jobs.try_send(BlockWriteJob{path, block})) {
        case platform::TrySend::Sent:
            break;
        case platform::TrySend::Full:
            return CacheError{CacheErrorKind::WouldBlock, "waveform cache writer queue is full"};
        case platform::TrySend::Disconnected:
            return CacheError{CacheErrorKind::BrokenPipe, "waveform cache writer stopped unexpectedly"};
    }
    // Recording after the send loses no answer: results are applied only by a later poll or flush
    // on the calling side, when this entry already exists.
    cached_blocks.push_back({path, block->size(), model::CachedBlock::State::InFlight, block});
    next_block_number = base::sat_add(next_block_number, 1);
    blocks_in_flight = base::sat_add(blocks_in_flight, 1);
    samples_in_flight = base::sat_add(samples_in_flight, block->size());
    return std::nullopt;
}

}  // namespace qv::capture
