#pragma once
// Every retained sample of a capture store in a form another thread can read while the capture
// goes on: the cache blocks (shared, never changed), the cache folder kept alive, and the samples
// in memory by address. The store neither moves nor frees its memory samples while a pin is
// held, so taking a snapshot costs the UI thread one pointer per sample in memory, not a copy.

#include "base/result.h"
#include "capture/cache_directory.h"
#include "model/cached_block.h"
#include "model/history_sample.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::capture {

// Holds a store's memory samples in place while alive; released once, by release() or at the end.
class MemoryPin {
public:
    MemoryPin() = default;
    explicit MemoryPin(std::shared_ptr<std::atomic<std::uint32_t>> readers);
    MemoryPin(MemoryPin&& other) noexcept : readers_(std::move(other.readers_)) {}
    MemoryPin& operator=(MemoryPin&& other) noexcept;
    MemoryPin(const MemoryPin&) = delete;
    MemoryPin& operator=(const MemoryPin&) = delete;
    ~MemoryPin() { release(); }

    void release();
    bool held() const { return readers_ != nullptr; }

private:
    std::shared_ptr<std::atomic<std::uint32_t>> readers_;
};

struct RetainedSnapshot {
    std::vector<model::CachedBlock> blocks;  // oldest first
    SharedCacheDirectory cache_directory;
    std::vector<const model::HistorySample*> memory;  // after the blocks, oldest first
    MemoryPin pin;
};

// The snapshot's samples, oldest first, as WaveformHistory::collect_complete gives them. The
// memory samples are copied first and the pin released before any block is read. Once `stop` is
// set it gives up between samples with the error "stopped".
Result<std::vector<model::HistorySample>, std::string> collect_snapshot(RetainedSnapshot snapshot,
                                                                        const std::atomic<bool>* stop = nullptr);

}  // namespace qv::capture
