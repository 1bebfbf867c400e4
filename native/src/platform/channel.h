#pragma once
// Channels between worker threads and the UI thread.
//
// Many senders (Sender is copyable), one receiver (Receiver is move-only). A receiver can tell a
// value, an empty queue and a disconnected channel apart: Disconnected means every sender is gone
// and nothing is left to take, which is how the frame loop learns that a worker ended without its
// final message. A sender learns the receiver is gone from send() returning false.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qv::platform {

enum class TrySend { Sent, Full, Disconnected };

enum class RecvStatus { Value, Empty, Disconnected };

template <typename T>
struct TryRecv {
    RecvStatus status = RecvStatus::Empty;
    std::optional<T> value;

    bool has_value() const { return status == RecvStatus::Value; }
    bool empty() const { return status == RecvStatus::Empty; }
    bool disconnected() const { return status == RecvStatus::Disconnected; }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *value; }
    T* operator->() { return &*value; }
};

namespace detail {

template <typename T>
struct ChannelState {
    explicit ChannelState(std::size_t cap) : capacity(cap) {}

    std::mutex mutex;
    std::condition_variable readable;  // a value arrived or the last sender left
    std::condition_variable writable;  // room appeared or the receiver left
    std::deque<T> queue;
    std::size_t capacity;  // 0 = unbounded
    std::size_t senders = 1;
    bool receiver_alive = true;

    bool full() const { return capacity != 0 && queue.size() >= capacity; }
};

}  // namespace detail

template <typename T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Sender(const Sender& other) : state_(other.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    Sender& operator=(const Sender& other) {
        if (this != &other) {
            Sender copy(other);
            swap(copy);
        }
        return *this;
    }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Sender() { release(); }

    // Blocks while a bounded channel is full; false once the receiver is gone.
    bool send(T value) {
        if (!state_) return false;
        std::unique_lock lock(state_->mutex);
        state_->writable.wait(lock, [&] { return !state_->receiver_alive || !state_->full(); });
        return push_locked(lock, std::move(value));
    }

    TrySend try_send(T value) {
        if (!state_) return TrySend::Disconnected;
        std::unique_lock lock(state_->mutex);
        if (!state_->receiver_alive) return TrySend::Disconnected;
        if (state_->full()) return TrySend::Full;
        push_locked(lock, std::move(value));
        return TrySend::Sent;
    }

    // False when the channel stayed full for the whole time-out or the receiver is gone.
    bool send_timeout(T value, std::chrono::milliseconds timeout) {
        if (!state_) return false;
        std::unique_lock lock(state_->mutex);
        if (!state_->writable.wait_for(lock, timeout, [&] { return !state_->receiver_alive || !state_->full(); }))
            return false;
        return push_locked(lock, std::move(value));
    }

    bool receiver_alive() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->receiver_alive;
    }

private:
    bool push_locked(std::unique_lock<std::mutex>& lock, T&& value) {
        if (!state_->receiver_alive) return false;
        state_->queue.push_back(std::move(value));
        lock.unlock();
        state_->readable.notify_one();
        return true;
    }

    void release() {
        if (!state_) return;
        bool last = false;
        {
            std::lock_guard lock(state_->mutex);
            last = --state_->senders == 0;
        }
        if (last) state_->readable.notify_all();
        state_.reset();
    }

    void swap(Sender& other) noexcept { std::swap(state_, other.state_); }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Receiver() { release(); }

    TryRecv<T> try_recv() {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock lock(state_->mutex);
        return pop_locked(lock);
    }

    // Empty when nothing arrived within the time-out.
    TryRecv<T> recv_timeout(std::chrono::milliseconds timeout) {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock lock(state_->mutex);
        state_->readable.wait_for(lock, timeout, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return pop_locked(lock);
    }

    // Blocks until a value arrives; nullopt once every sender is gone and the queue is empty.
    std::optional<T> recv() {
        if (!state_) return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->readable.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return std::move(pop_locked(lock).value);
    }

private:
    TryRecv<T> pop_locked(std::unique_lock<std::mutex>& lock) {
        if (state_->queue.empty()) {
            return {state_->senders == 0 ? RecvStatus::Disconnected : RecvStatus::Empty, std::nullopt};
        }
        TryRecv<T> out{RecvStatus::Value, std::move(state_->queue.front())};
        state_->queue.pop_front();
        lock.unlock();
        state_->writable.notify_one();
        return out;
    }

    void release() {
        if (!state_) return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            dropped.swap(state_->queue);  // values are destroyed outside the lock
        }
        state_->writable.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>(0);
    return {Sender<T>(state), Receiver<T>(state)};
}

// A capacity of 0 is taken as 1: every bounded channel can hold at least one value.
template <typename T>
std::pair<Sender<T>, Receiver<T>> make_bounded_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>(capacity == 0 ? 1 : capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}

// The sending half of a one-shot reply: it sends at most one value and then counts as gone.
template <typename T>
class OneshotSender {
public:
    explicit OneshotSender(Sender<T> sender) : sender_(std::move(sender)) {}
    OneshotSender(const OneshotSender&) = delete;
    OneshotSender& operator=(const OneshotSender&) = delete;
    OneshotSender(OneshotSender&&) noexcept = default;
    OneshotSender& operator=(OneshotSender&&) noexcept = default;

    // False when a value was already sent or the receiver is gone.
    bool send(T value) {
        if (!sender_) return false;
        const bool sent = sender_->try_send(std::move(value)) == TrySend::Sent;
        sender_.reset();
        return sent;
    }

    bool receiver_alive() const { return sender_ && sender_->receiver_alive(); }

private:
    std::optional<Sender<T>> sender_;
};

template <typename T>
using OneshotReceiver = Receiver<T>;

template <typename T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> make_oneshot() {
    auto [sender, receiver] = make_bounded_channel<T>(1);
    return {OneshotSender<T>(std::move(sender)), std::move(receiver)};
}

}  // namespace qv::platform