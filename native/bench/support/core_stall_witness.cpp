/*
 * Runs one pinned thread per usable processor, each sleeping to a deadline and recording the
 * interval by which it woke too late. The threads append to one list under a mutex, and
 * stalled_ms() sums the parts of that list that fall inside a caller's time window.
 */
#include "support/core_stall_witness.h"

#include <time.h>

#include <algorithm>
#include <chrono>

#include "platform/cpu_cores.h"
#include "support/process_figures.h"

namespace qv::bench {
namespace {

constexpr double kPeriodS = 0.001;
// Longer than a scheduler slice: a wake-up this late behind a busy thread is still on time.
constexpr double kSlackS = 0.004;

}  // namespace

CoreStallWitness::CoreStallWitness() {
    for (const int cpu : platform::usable_cpus()) threads_.emplace_back([this, cpu] { watch(cpu); });
}

CoreStallWitness::~CoreStallWitness() {
    // Seen by a thread only after its current sleep, so joining takes about a period.
    running_ = false;
    for (auto& thread : threads_) thread.join();
}

void CoreStallWitness::watch(int cpu) {
    if (!platform::pin_this_thread_to_cpu(cpu)) return;
    while (running_.load(std::memory_order_relaxed)) {
        // Counted from now, not from the last deadline, so one stop is not recorded again in the
        // next round.
        const double due = monotonic_seconds() + kPeriodS;
        timespec until{};
        until.tv_sec = static_cast<time_t>(due);
        until.tv_nsec = static_cast<long>((due - static_cast<double>(until.tv_sec)) * 1e9);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        const double woke = monotonic_seconds();
        if (woke - due > kSlackS) {
            std::lock_guard lock(mutex_);
            // The slack is cut off the front: due at 10.001 s and awake at 10.012 s records 10.005
            // to 10.012, 7 ms.
            stops_.push_back(Stop{cpu, due + kSlackS, woke});
        }
    }
}

double CoreStallWitness::stalled_ms(int cpu, double from_s, double to_s) const {
    std::lock_guard lock(mutex_);
    double seconds = 0;
    for (const Stop& stop : stops_) {
        if (stop.cpu != cpu) continue;
        // Zero or negative when the two intervals do not meet.
        const double overlap = std::min(to_s, stop.to_s) - std::max(from_s, stop.from_s);
        if (overlap > 0) seconds += overlap;
    }
    return seconds * 1e3;
}

}  // namespace qv::bench
