#pragma once
// Tells a slow frame that did too much from one that was not given its processor. The host of
// a virtual machine may stop a virtual processor for milliseconds; the guest's clocks run on and
// the time is charged to whichever thread was on it, so the stop looks like that thread's work.
// One witness thread per usable processor, pinned to it, sleeps a millisecond at a time and
// notes each wake-up that came late: while its processor is stopped, a witness cannot wake.
//
// A witness may also wake late behind a busy thread on its processor, until the scheduler hands
// it the processor: the first few milliseconds of any delay are never counted as a stop, so a
// frame's own work is never taken for one.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::bench {

class CoreStallWitness {
public:
    CoreStallWitness();
    ~CoreStallWitness();
    CoreStallWitness(const CoreStallWitness&) = delete;
    CoreStallWitness& operator=(const CoreStallWitness&) = delete;

    // Milliseconds of [from_s, to_s] (monotonic_seconds() of process_figures.h) during which `cpu` was seen stopped.
    double stalled_ms(int cpu, double from_s, double to_s) const;
    // Processors with a witness (those this process may run on).
    std::size_t watched() const { return threads_.size(); }

private:
    struct Stop {
        int cpu;
        double from_s, to_s;
    };

    void watch(int cpu);

    std::atomic<bool> running_{true};
    mutable std::mutex mutex_;
    std::vector<Stop> stops_;
    std::vector<std::thread> threads_;
};

}  // namespace qv::bench
