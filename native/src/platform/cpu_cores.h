#pragma once
// The processors this process may run on, and pinning a thread to one of them.

#include <vector>

namespace qv::platform {

// The processors in this process's affinity mask, ascending; empty when it cannot be read.
std::vector<int> usable_cpus();
// Keeps the calling thread on `cpu`; false when the system refuses.
bool pin_this_thread_to_cpu(int cpu);
// The processor the calling thread is running on now; -1 when unknown.
int this_thread_cpu();

}  // namespace qv::platform
