/*
 * Spreads numbered tasks over helper threads and the caller, which all draw the next index from
 * one atomic counter, so a quick thread simply takes more.
 */
#include "platform/parallel_tasks.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/cpu_cores.h"
#include "platform/worker_thread.h"

namespace qv::platform {

std::size_t parallel_threads(std::size_t pieces, std::size_t cap) {
    const std::size_t cpus = std::max<std::size_t>(usable_cpus().size(), 1);
    // Zero pieces or a zero cap still gives 1.
    return std::max<std::size_t>(1, std::min({cpus, cap, pieces}));
}

void run_parallel(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    const auto drain = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) task(i);
    };
    // The caller is one of the threads: 4 threads and 3 tasks make 2 helpers. The test keeps 0
    // from wrapping when subtracting 1.
    std::vector<WorkerThread<int>> helpers(std::min(threads, count) > 1 ? std::min(threads, count) - 1 : 0);
    for (auto& helper : helpers) {
        // A helper that cannot start leaves its share to the others.
        (void)helper.start(0, [&drain](int, const WorkerFlags&) {
            drain();
            return 0;
        });
    }
    drain();
    // Helpers use the counter and task by reference, so they must finish before this returns.
    for (auto& helper : helpers)
        if (helper.started()) (void)helper.join();
}

}  // namespace qv::platform
