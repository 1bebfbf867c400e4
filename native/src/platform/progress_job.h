#pragma once
// A background job that reports its progress to the frame loop: one worker thread, the receiving
// end of the job's messages, and the owner's record of the running job.
//
// The job sends any number of Progress messages, then one final message. `poll` drains what has
// arrived without blocking: the frame's last progress (capped at 100), the final message, or
// "worker lost" when every sender went away first (the body returned without its final message,
// threw, or its thread could not start). The record's `percent` only rises. Once the final
// message is in, the thread has nothing left to send, so joining it is short: `poll` joins it then,
// and a new start or the drop joins whatever thread is left.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/result.h"
#include "platform/channel.h"
#include "platform/worker_thread.h"

namespace qv::platform {

template <typename Message>
concept ProgressMessage = requires(const Message& m) {
    { m.kind == Message::Kind::Progress } -> std::convertible_to<bool>;
    { m.percent } -> std::convertible_to<std::uint8_t>;
};

template <typename Record>
concept ProgressRecord = requires(Record& r) { r.percent = std::uint8_t{0}; };

template <typename Record, typename Final>
struct ProgressPoll {
    std::optional<std::uint8_t> progress;  // the last progress of the frame, capped at 100
    std::optional<Final> finished;         // the job's final message
    bool worker_lost = false;              // the thread ended without its final message
    std::optional<Record> ended;           // the record of the job that ended in this poll
};

template <ProgressRecord Record, ProgressMessage Message>
class ProgressJob {
public:
    bool running() const { return record_.has_value(); }
    const std::optional<Record>& record() const { return record_; }

    // Runs `body(make_job(sender))` on a new thread, the sender being the job's end of a fresh
    // channel. The receiver of an earlier job is dropped and its thread joined first.
    template <typename MakeJob, typename Body>
    void start(Record record, MakeJob make_job, Body body) {
        using Job = std::invoke_result_t<MakeJob, Sender<Message>>;
        auto [tx, rx] = make_channel<Message>();
        Job job = make_job(std::move(tx));
        rx_ = std::move(rx);
        worker_ = WorkerThread<Unit>{};
        record_ = std::move(record);
        // A thread that cannot start drops the job with its sender; the next poll reports it lost.
        (void)worker_.start(std::move(job), [body = std::move(body)](Job taken, const WorkerFlags&) mutable {
            body(std::move(taken));
            return Unit{};
        });
    }

    ProgressPoll<Record, Message> poll() {
        ProgressPoll<Record, Message> out;
        if (!rx_) return out;
        for (;;) {
            auto m = rx_->try_recv();
            if (m.empty()) return out;
            if (m.disconnected()) {
                out.worker_lost = true;
                out.ended = end();
                return out;
            }
            if (m->kind == Message::Kind::Progress) {
                const std::uint8_t percent = std::min<std::uint8_t>(m->percent, 100);
                out.progress = percent;
                if (record_ && percent > record_->percent) record_->percent = percent;
                continue;
            }
            out.finished = std::move(*m);
            out.ended = end();
            return out;
        }
    }

private:
    std::optional<Record> end() {
        rx_.reset();
        (void)worker_.join();
        return std::exchange(record_, std::nullopt);
    }

    // Declared first, so the drop lets go of the receiver before it joins the thread.
    WorkerThread<Unit> worker_;
    std::optional<Receiver<Message>> rx_;
    std::optional<Record> record_;
};

}  // namespace qv::platform
