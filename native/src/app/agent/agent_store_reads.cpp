/*
 * Lends the UI thread's sample store to request threads between frames. open() leaves a view and
 * wakes waiting readers; read() copies the small parts under the mutex and the memory samples
 * outside it, counted in copying_; close() withdraws the view and waits for that count to reach
 * zero. The mutex guards left_, copying_ and ever_opened_, and one condition variable serves both
 * waits.
 */
#include "app/agent/agent_store_reads.h"

#include <iterator>
#include <utility>

namespace qv::app {

void AgentStoreReads::open(Result<capture::RetainedSnapshot, std::string> retained, std::vector<model::Pin> pins,
                           std::string source, std::vector<model::CaptureSegment> segments) {
    {
        std::lock_guard lock(mutex_);
        left_.emplace(Left{std::move(retained), std::move(pins), std::move(source), std::move(segments)});
        ever_opened_ = true;
    }
    changed_.notify_all();
}

void AgentStoreReads::close() {
    std::optional<Left> taken;
    {
        std::unique_lock lock(mutex_);
        taken = std::move(left_);
        left_.reset();
        // The wait releases the mutex, which a reader needs to count itself out. No new reader can
        // begin meanwhile, because left_ is already empty.
        changed_.wait(lock, [this] { return copying_ == 0; });
    }
    // `taken` goes here, and with it the pin on the store's memory samples.
}

std::optional<StoreReading> AgentStoreReads::read(std::chrono::milliseconds wait) const {
    std::unique_lock lock(mutex_);
    if (!ever_opened_ || !changed_.wait_for(lock, wait, [this] { return left_.has_value(); })) return std::nullopt;
    StoreReading reading;
    reading.pins = left_->pins;
    reading.source = left_->source;
    reading.segments = left_->segments;
    if (!left_->retained) {
        reading.samples = err(left_->retained.error());
        return reading;
    }
    const capture::RetainedSnapshot& retained = *left_->retained;
    capture::RetainedSnapshot blocks{retained.blocks, retained.cache_directory, {}, {}};
    const capture::SampleAddressView memory = retained.memory;
    // Counted before the mutex is released; otherwise close() could see zero and let the samples
    // go during the copy.
    ++copying_;
    lock.unlock();

    // The memory samples stay where they are until close() has seen this copy end.
    std::vector<model::HistorySample> tail;
    tail.reserve(memory.size());
    for (std::size_t i = 0; i < memory.size(); ++i) tail.push_back(*memory[i]);
    lock.lock();
    --copying_;
    lock.unlock();
    changed_.notify_all();

    // Done after counting out, so close() waits for the memory samples but not for the blocks.
    auto all = capture::collect_snapshot(std::move(blocks));
    if (!all) {
        reading.samples = err(std::move(all.error()));
        return reading;
    }
    all.value().insert(all.value().end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    reading.samples = std::move(all.value());
    return reading;
}

}  // namespace qv::app
