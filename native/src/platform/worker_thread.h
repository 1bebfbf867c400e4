#pragma once
// The one worker thread type: chain reads, captures, file jobs and the cache writer run on it.
//
// Owner and worker share three flags. The owner's stop sets `stop_requested` before it clears
// `running`, so a worker that sees `running` cleared can tell a stop it was asked for from its own
// end; a worker whose work ended before any request sets `ended_by_itself`. What the body returns,
// or the exception that ended it, comes back through `join`. Whatever the body was given comes
// back as well when the thread cannot be started, so an open device is never lost on the way.
// Dropping a worker that was not joined stops it and waits for it.
//
// Bodies that are stopped through the flags never wait on their own sends (they use try_send), so
// `join` never waits on a full channel; one that blocks elsewhere watches `stop_requested` to keep
// the join short. Bodies that ignore the flags (a file job that runs to its end, a loop that ends
// when its job channel closes) are joined once they have nothing left to do.

#include <atomic>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "base/result.h"

namespace qv::platform {

struct WorkerFlags {
    std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> stop_requested = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> ended_by_itself = std::make_shared<std::atomic<bool>>(false);

    bool is_running() const { return running->load(); }
    bool stop_was_requested() const { return stop_requested->load(); }
    // The owner's stop: the request first, then `running` cleared.
    void request_stop() const {
        stop_requested->store(true);
        running->store(false);
    }
};

enum class WorkerJoinFailure : std::uint8_t {
    Missing = 0,     // no thread was started, or it was joined already
    Terminated = 1,  // the body ended with an exception
};

template <typename Payload>
struct WorkerStartFailure {
    Payload payload;     // what the body would have got, untouched
    std::string reason;  // the system's text
};

template <typename T>
class WorkerThread {
public:
    WorkerThread() = default;
    // The flags are shared, not taken: a moved-from worker still answers `flags()`.
    WorkerThread(WorkerThread&& other) noexcept
        : flags_(other.flags_), thread_(std::move(other.thread_)), result_(std::move(other.result_)) {}
    WorkerThread& operator=(WorkerThread&& other) noexcept {
        if (this != &other) {
            stop_and_wait();
            flags_ = other.flags_;
            thread_ = std::move(other.thread_);
            result_ = std::move(other.result_);
        }
        return *this;
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread() { stop_and_wait(); }

    const WorkerFlags& flags() const { return flags_; }
    bool started() const { return thread_.joinable(); }
    bool ended_by_itself() const { return flags_.ended_by_itself->load(); }

    // Runs `body(std::move(payload), flags)` on a new thread; its T is what `join` gives back.
    // `running` is cleared when the body has returned. Called once.
    template <typename Payload, typename Body>
    Status<WorkerStartFailure<Payload>> start(Payload payload, Body body) {
        auto slot = std::make_shared<std::optional<Payload>>(std::move(payload));
        std::promise<T> promise;
        std::future<T> result = promise.get_future();
        try {
            thread_ = std::thread([slot, flags = flags_, body = std::move(body), promise = std::move(promise)]() mutable {
                try {
                    Payload taken = std::move(**slot);
                    slot->reset();
                    T value = body(std::move(taken), flags);
                    flags.running->store(false);
                    promise.set_value(std::move(value));
                } catch (...) {
                    flags.running->store(false);
                    promise.set_exception(std::current_exception());
                }
            });
        } catch (const std::system_error& e) {
            return err(WorkerStartFailure<Payload>{std::move(**slot), e.what()});
        }
        result_ = std::move(result);
        return ok_unit();
    }

    // Asks the worker to stop, waits for it and returns what the body returned.
    Result<T, WorkerJoinFailure> join() {
        flags_.request_stop();
        if (!thread_.joinable() || !result_.valid()) return err(WorkerJoinFailure::Missing);
        thread_.join();
        try {
            return result_.get();
        } catch (...) {
            return err(WorkerJoinFailure::Terminated);
        }
    }

private:
    void stop_and_wait() {
        if (!thread_.joinable()) return;
        flags_.request_stop();
        thread_.join();
    }

    WorkerFlags flags_;
    std::thread thread_;
    std::future<T> result_;
};

}  // namespace qv::platform
