#pragma once
// The chain identification job: the connected backend moves onto a worker thread, reads the
// chain's IDCODEs and comes back in the job's one message. A message nobody takes is dropped
// with the backend in it, which closes its device. Dropping the job asks the read to stop (a
// tool run is ended) and waits for it, then gives back the job's lease on the cable.

#include <optional>
#include <string>

#include "base/result.h"
#include "backends/backend.h"
#include "backends/cable_lease.h"
#include "platform/worker_thread.h"
#include "platform/channel.h"

namespace qv::backends {

struct ChainReadMessage {
    ChainReadResult read;
    LinkPtr link;  // the backend, handed back
};

class ChainJob {
public:
    // A job whose message arrives on `messages`, for a caller that plays the job itself.
    explicit ChainJob(platform::Receiver<ChainReadMessage> messages, CableLeaseToken lease = {})
        : messages_(std::move(messages)), lease_(std::move(lease)) {}

    // Moves `link` onto a new job thread, which holds `lease` until the job is dropped. When the
    // thread cannot start, the link comes back with the reason (and the lease is given back).
    static Result<ChainJob, platform::WorkerStartFailure<LinkPtr>> start(LinkPtr link, CableLeaseToken lease);

    // The job's message once it is there; Disconnected when the job ended without one.
    platform::TryRecv<ChainReadMessage> try_take() { return messages_.try_recv(); }

private:
    platform::Receiver<ChainReadMessage> messages_;
    CableLeaseToken lease_;                // given back after the worker is joined
    platform::WorkerThread<Unit> worker_;  // declared last, so a dropped job is stopped and joined first
};

}  // namespace qv::backends
