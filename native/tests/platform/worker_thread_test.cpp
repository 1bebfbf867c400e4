// The one worker thread: what a join returns, the stop order a worker sees, an exception, a
// second join, and a drop that stops and waits.
#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace qv::platform {
namespace {

using namespace std::chrono_literals;

// Returns once `running` reads false; it has no time limit, so a worker that is not told to stop
// stays here.
void wait_for_stop(const WorkerFlags& flags) {
    while (flags.is_running()) std::this_thread::sleep_for(1ms);
}

TEST(WorkerThread, JoinStopsTheWorkerAndReturnsWhatItReturned) {
    WorkerThread<int> worker;
    // The payload 20 comes back as 21 only if the worker saw the stop request; a cleared `running`
    // without it would give -1.
    ASSERT_TRUE(worker.start(20, [](int payload, const WorkerFlags& flags) {
                    wait_for_stop(flags);
                    // The request is visible by the time `running` reads false.
                    return flags.stop_was_requested() ? payload + 1 : -1;
                }).ok());
    EXPECT_TRUE(worker.flags().is_running());
    auto joined = worker.join();
    ASSERT_TRUE(joined.ok());
    EXPECT_EQ(*joined, 21);
    EXPECT_FALSE(worker.ended_by_itself());

    // The first join took the result, so a second one finds no worker, just like a join on an
    // object that was not started.
    auto again = worker.join();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), WorkerJoinFailure::Missing);
    EXPECT_EQ(WorkerThread<int>().join().error(), WorkerJoinFailure::Missing) << "never started";
}

TEST(WorkerThread, AWorkerThatEndsOnItsOwnClearsRunningAndAnExceptionIsAFailure) {
    WorkerThread<int> done;
    ASSERT_TRUE(done.start(0, [](int, const WorkerFlags& flags) {
                    // The worker body sets this flag itself; the first test leaves it alone and
                    // reads false after its join.
                    flags.ended_by_itself->store(true);
                    return 7;
                }).ok());
    (void)qv::test::wait_until([&] { return !done.flags().is_running(); });
    EXPECT_FALSE(done.flags().is_running()) << "the owner sees the worker gone";
    // The result outlives the worker's run: 7 is still there for a join made after `running` was
    // cleared.
    EXPECT_EQ(*done.join(), 7);
    EXPECT_TRUE(done.ended_by_itself());

    WorkerThread<int> failing;
    // The body only throws, so its return type would be deduced as void; `-> int` matches the
    // worker's result type.
    ASSERT_TRUE(failing.start(0, [](int, const WorkerFlags&) -> int { throw std::runtime_error("lost"); }).ok());
    (void)qv::test::wait_until([&] { return !failing.flags().is_running(); });
    EXPECT_FALSE(failing.flags().is_running());
    EXPECT_EQ(failing.join().error(), WorkerJoinFailure::Terminated);
}

TEST(WorkerThread, DroppingAWorkerStopsItAndWaits) {
    // Shared between the test and the worker's payload, so it can still be read after the worker
    // object is gone.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        WorkerThread<Unit> worker;
        ASSERT_TRUE(worker.start(finished, [](std::shared_ptr<std::atomic<bool>> done, const WorkerFlags& flags) {
                        wait_for_stop(flags);
                        // Widens the gap between the stop and the end, so a drop that did not wait
                        // would leave the flag false.
                        std::this_thread::sleep_for(20ms);
                        done->store(true);
                        return Unit{};
                    }).ok());
    }
    EXPECT_TRUE(finished->load()) << "the drop waited for the worker";
}

}  // namespace
}  // namespace qv::platform
