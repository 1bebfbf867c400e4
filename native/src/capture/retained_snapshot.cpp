/*
 * Gives a reader a stable set of retained samples while the capture goes on, then copies them into
 * one vector. The log appends sample addresses to fixed-size chunks, and a view copies the chunk
 * pointers together with the current offset and count. The pin keeps a shared reader count raised
 * for as long as the addresses are in use. Collection copies the pinned samples first, lets go of
 * them, and then puts the cache blocks' samples in front.
 */
#include "capture/retained_snapshot.h"

#include "formats/cache/history_block.h"

namespace qv::capture {

MemoryPin::MemoryPin(std::shared_ptr<std::atomic<std::uint32_t>> readers) : readers_(std::move(readers)) {
    readers_->fetch_add(1, std::memory_order_acq_rel);
}

MemoryPin& MemoryPin::operator=(MemoryPin&& other) noexcept {
    // On self-assignment release() would empty readers_ and the pin would be lost.
    if (this != &other) {
        release();
        readers_ = std::move(other.readers_);
    }
    return *this;
}

void MemoryPin::release() {
    if (!readers_) return;
    // Release order: every read of the pinned samples happens before the store may free them.
    readers_->fetch_sub(1, std::memory_order_release);
    readers_.reset();
}

void SampleAddressLog::push_back(const model::HistorySample* sample) {
    const std::size_t at = first_ + count_;
    // With first_ 4000 and count_ 96, `at` is 4096, which is slot 0 of chunk 1; if only one chunk
    // exists, a second is added.
    if (at / SampleAddressView::kChunk == chunks_.size()) chunks_.push_back(std::make_shared<Chunk>());
    (*chunks_[at / SampleAddressView::kChunk])[at % SampleAddressView::kChunk] = sample;
    ++count_;
}

void SampleAddressLog::drop_front(std::size_t count) {
    if (count >= count_) {
        clear();
        return;
    }
    first_ += count;
    count_ -= count;
    // Dropping 200 with first_ at 4000 gives 4200: one whole chunk goes and first_ becomes 104.
    // Views that share the erased chunk keep it alive.
    const std::size_t spent = first_ / SampleAddressView::kChunk;
    if (spent == 0) return;
    chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(spent));
    first_ %= SampleAddressView::kChunk;
}

void SampleAddressLog::clear() {
    chunks_.clear();
    first_ = count_ = 0;
}

SampleAddressView SampleAddressLog::view() const {
    return SampleAddressView({chunks_.begin(), chunks_.end()}, first_, count_);
}

Result<std::vector<model::HistorySample>, std::string> collect_snapshot(RetainedSnapshot snapshot,
                                                                        const std::atomic<bool>* stop) {
    const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    std::vector<model::HistorySample> tail;
    tail.reserve(snapshot.memory.size());
    for (std::size_t i = 0; i < snapshot.memory.size(); ++i) {
        // The flag is read once per 1024 samples, the first time before anything is copied.
        if ((tail.size() & 1023) == 0 && stopped()) return err(std::string("stopped"));
        tail.push_back(*snapshot.memory[i]);
    }
    snapshot.memory = {};
    snapshot.pin.release();

    std::uint64_t in_blocks = 0;
    for (const auto& block : snapshot.blocks) in_blocks += block.sample_count;
    std::vector<model::HistorySample> all;
    all.reserve(static_cast<std::size_t>(in_blocks) + tail.size());
    for (const auto& block : snapshot.blocks) {
        if (stopped()) return err(std::string("stopped"));
        const std::size_t before = all.size();
        if (block.samples) {
            all.insert(all.end(), block.samples->begin(), block.samples->end());
        } else if (auto r = formats::cache::read_history_block(block.path, all); !r) {
            return err("Unable to read waveform cache: " + r.error());
        }
        // Measures what this block added, so a count that disagrees with the block's record fails
        // the whole collection.
        if (all.size() - before != block.sample_count)
            return err("Unable to read waveform cache: " + block.path.string() + " has an invalid sample count");
    }
    all.insert(all.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    return all;
}

}  // namespace qv::capture
