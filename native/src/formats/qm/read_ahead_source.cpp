#include "formats/qm/read_ahead_source.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/worker_thread.h"

namespace qv::formats::qm {

// A ring of slots: the worker fills them in order, the reader empties them in order.
struct ReadAheadSource::Shared {
    struct Slot {
        std::vector<char> bytes;
        std::size_t size = 0;
        std::optional<std::string> failure;  // the source failed after the bytes before it
        bool end = false;                    // the source ended (size is then 0)
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Slot> slots;
    std::size_t filled = 0;  // slots ready for the reader
    std::size_t head = 0;    // the reader's slot
    std::size_t offset = 0;  // bytes of the head slot already read
    bool stop = false;       // the reader is gone
    platform::WorkerThread<int> worker;
};

ReadAheadSource::ReadAheadSource(Fill fill, std::size_t buffers, std::size_t buffer_bytes)
    : shared_(std::make_shared<Shared>()) {
    shared_->slots.resize(std::max<std::size_t>(buffers, 2));
    for (auto& slot : shared_->slots) slot.bytes.resize(std::max<std::size_t>(buffer_bytes, 1));
    auto started = shared_->worker.start(std::move(fill), [shared = shared_.get()](Fill source, const platform::WorkerFlags&) {
        std::size_t tail = 0;
        for (;;) {
            {
                std::unique_lock lock(shared->mutex);
                shared->changed.wait(lock, [&] { return shared->stop || shared->filled < shared->slots.size(); });
                if (shared->stop) return 0;
            }
            // The slot at the tail is the worker's alone until it is counted as filled.
            Shared::Slot& slot = shared->slots[tail];
            // A source that throws ends the stream with a failure rather than leave the reader
            // waiting for a slot that never comes.
            Result<std::size_t, std::string> got = std::size_t{0};
            try {
                got = source(std::span<char>(slot.bytes.data(), slot.bytes.size()));
            } catch (const std::exception& e) {
                got = err(std::string(e.what()));
            }
            slot.failure.reset();
            slot.size = got ? std::min(*got, slot.bytes.size()) : 0;
            if (!got) slot.failure = std::move(got.error());
            slot.end = got && slot.size == 0;
            const bool last = slot.failure || slot.end;
            {
                std::lock_guard lock(shared->mutex);
                ++shared->filled;
            }
            shared->changed.notify_all();
            if (last) return 0;
            tail = (tail + 1) % shared->slots.size();
        }
    });
    if (!started) inline_fill_ = std::move(started.error().payload);
}

ReadAheadSource::~ReadAheadSource() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->changed.notify_all();
    (void)shared_->worker.join();
}

Result<std::size_t, std::string> ReadAheadSource::read(std::span<char> out) {
    if (inline_fill_) return inline_fill_(out);
    Shared& s = *shared_;
    {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&] { return s.filled > 0; });
    }
    // The head slot stays the reader's until it is emptied; an end or a failure is never
    // emptied, so every later read gives it again.
    Shared::Slot& slot = s.slots[s.head];
    if (slot.failure) return err(*slot.failure);
    if (slot.end || out.empty()) return std::size_t{0};
    const std::size_t n = std::min(out.size(), slot.size - s.offset);
    std::memcpy(out.data(), slot.bytes.data() + s.offset, n);
    s.offset += n;
    if (s.offset == slot.size) {
        s.offset = 0;
        s.head = (s.head + 1) % s.slots.size();
        {
            std::lock_guard lock(s.mutex);
            --s.filled;
        }
        s.changed.notify_all();
    }
    return n;
}

}  // namespace qv::formats::qm
