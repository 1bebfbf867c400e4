#pragma once
// Every retained sample of a capture store in a form another thread can read while the capture
// goes on: the cache blocks (shared, never changed), the cache folder kept alive, and the samples
// in memory by address. The store neither moves nor frees its memory samples while a pin is
// held, and it writes each memory sample's address once, when the sample comes in, into chunks
// a snapshot shares: taking a snapshot costs the UI thread one shared pointer per chunk of
// addresses, whatever the capture's length.

#include "base/result.h"
#include "capture/cache_directory.h"
#include "model/cached_block.h"
#include "model/history_sample.h"

#include <array>
#include <atomic>
#include <cstddef>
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

// The addresses of a store's memory samples at one moment, oldest first. The chunks are shared
// with the store, which only writes past `count` while this is held.
class SampleAddressView {
public:
    static constexpr std::size_t kChunk = 4096;
    using Chunk = std::array<const model::HistorySample*, kChunk>;

    SampleAddressView() = default;
    SampleAddressView(std::vector<std::shared_ptr<const Chunk>> chunks, std::size_t first, std::size_t count)
        : chunks_(std::move(chunks)), first_(first), count_(count) {}

    std::size_t size() const { return count_; }
    const model::HistorySample* operator[](std::size_t i) const {
        const std::size_t at = first_ + i;
        return (*chunks_[at / kChunk])[at % kChunk];
    }

private:
    std::vector<std::shared_ptr<const Chunk>> chunks_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// The store's side: each memory sample's address, appended as the sample comes in and dropped
// from the front as the sample leaves. A chunk, once full, is never written again, and a chunk
// a view holds is never reused, so a view stays true while the store goes on.
class SampleAddressLog {
public:
    void push_back(const model::HistorySample* sample);
    void drop_front(std::size_t count);
    void clear();
    std::size_t size() const { return count_; }
    // One shared pointer per chunk.
    SampleAddressView view() const;

private:
    using Chunk = SampleAddressView::Chunk;
    std::vector<std::shared_ptr<Chunk>> chunks_;
    std::size_t first_ = 0;  // in the first chunk
    std::size_t count_ = 0;
};

struct RetainedSnapshot {
    std::vector<model::CachedBlock> blocks;  // oldest first
    SharedCacheDirectory cache_directory;
    SampleAddressView memory;  // after the blocks, oldest first
    MemoryPin pin;
};

// The snapshot's samples, oldest first, as WaveformHistory::collect_complete gives them. The
// memory samples are copied first and the pin released before any block is read. Once `stop` is
// set it gives up between samples with the error "stopped".
Result<std::vector<model::HistorySample>, std::string> collect_snapshot(RetainedSnapshot snapshot,
                                                                        const std::atomic<bool>* stop = nullptr);

}  // namespace qv::capture
