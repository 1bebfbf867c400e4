#pragma once
// Runs numbered tasks on a few threads at once (the caller's among them), for file work that
// splits into independent pieces: compressing blocks, building rows.

#include <cstddef>
#include <functional>

namespace qv::platform {

// The threads a job of `pieces` independent pieces should use: the processors this process may
// run on, at most `cap` and at most `pieces`, at least 1.
std::size_t parallel_threads(std::size_t pieces, std::size_t cap);

// Calls `task(i)` once for each i in [0, count), taken in ascending order by up to `threads`
// threads, and returns once all are done. When no thread can be started, the caller runs them
// all. `task` must not throw.
void run_parallel(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& task);

}  // namespace qv::platform
