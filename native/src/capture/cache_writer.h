#pragma once
// The background writer of cache block files. The UI thread hands it complete
// blocks (at most two in flight) and collects the results without waiting,
// except in flush(), which a save or export uses to wait for every block.
//
// A block stays in memory (shared with its write job, never copied) until the
// writer reports it written; a block whose write failed is kept in memory, so
// the retained data stays complete and can still be saved and exported.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "capture/cache_directory.h"
#include "model/cached_block.h"
#include "model/history_sample.h"
#include "platform/worker_thread.h"

namespace qv::capture {

struct BlockWriteJob {
    std::filesystem::path path;
    model::SharedSamples samples;
};

struct BlockWriteResult {
    Result<std::uint64_t, std::string> outcome = std::uint64_t{0};
    std::filesystem::path path;
    std::uint64_t sample_count = 0;
};

enum class CacheErrorKind { Other, StorageFull, WouldBlock, BrokenPipe, AlreadyExists };

struct CacheError {
    CacheErrorKind kind;
    std::string message;
};

class WaveformCacheWriter {
public:
    WaveformCacheWriter();
    ~WaveformCacheWriter();
    WaveformCacheWriter(const WaveformCacheWriter&) = delete;
    WaveformCacheWriter& operator=(const WaveformCacheWriter&) = delete;

    std::optional<std::uint64_t> configured_limit_bytes = std::uint64_t{10} << 30;
    std::optional<std::uint64_t> effective_limit_bytes;
    std::vector<model::CachedBlock> cached_blocks;
    std::optional<std::string> error;
    SharedCacheDirectory cache_directory;
    std::uint64_t samples_written = 0;
    std::uint64_t bytes_written = 0;
    std::uint64_t blocks_in_flight = 0;
    std::uint64_t samples_in_flight = 0;
    std::uint64_t samples_retained_after_failure = 0;
    std::uint64_t next_block_number = 0;

    // Where the cache folder is made; empty means the per-user private temp folder.
    std::filesystem::path cache_root;
    // Free-space probe of the cache volume; replaceable for tests.
    std::function<DiskFree()> free_space_probe;

    void poll_completions();
    void apply_completion(BlockWriteResult result);
    std::optional<CacheError> current_error() const;
    // Waits until every block in flight is answered.
    std::optional<CacheError> flush();
    void shutdown();

    bool has_thread() const { return channels_ != nullptr; }
    DiskFree probe_free_space() const;
    // Sends one block (shared, not copied) to the writer thread, starting it and
    // making the cache directory on first use.
    std::optional<CacheError> send_block(const model::SharedSamples& block);

private:
    std::optional<CacheError> ensure_directory();
    std::optional<CacheError> ensure_thread();
    // Declared first, so it goes last: its channels are gone before its thread is waited for.
    platform::WorkerThread<Unit> worker_;
    struct Channels;
    std::unique_ptr<Channels> channels_;
};

}  // namespace qv::capture