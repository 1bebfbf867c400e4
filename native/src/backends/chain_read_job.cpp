/*
 * Runs a backend's chain read on a worker thread and passes the backend there and back by move, so
 * one side owns it at a time.
 */
#include "backends/chain_read_job.h"

namespace qv::backends {

Result<ChainJob, platform::WorkerStartFailure<LinkPtr>> ChainJob::start(LinkPtr link, CableLeaseToken lease) {
    auto [tx, rx] = platform::make_bounded_channel<ChainReadMessage>(1);
    // The job owns the lease before the thread starts, so the early return below gives it back by
    // dropping the job.
    ChainJob job(std::move(rx), std::move(lease));
    struct Payload {
        LinkPtr link;
        platform::Sender<ChainReadMessage> messages;
    };
    auto started = job.worker_.start(Payload{std::move(link), std::move(tx)}, [](Payload payload, const platform::WorkerFlags& flags) {
        // The read must finish before the link is moved into the message.
        ChainReadResult read = payload.link->read_chain(flags);
        // The channel holds exactly this one message, so the send never waits.
        (void)payload.messages.try_send(ChainReadMessage{std::move(read), std::move(payload.link)});
        return Unit{};
    });
    if (!started) {
        auto& failure = started.error();
        return err(platform::WorkerStartFailure<LinkPtr>{std::move(failure.payload.link), std::move(failure.reason)});
    }
    return Result<ChainJob, platform::WorkerStartFailure<LinkPtr>>(std::move(job));
}

}  // namespace qv::backends
