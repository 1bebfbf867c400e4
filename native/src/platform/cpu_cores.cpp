/*
 * Translates between the system's fixed-size processor mask and plain processor numbers.
 */
#include "platform/cpu_cores.h"

#include <pthread.h>
#include <sched.h>

namespace qv::platform {

std::vector<int> usable_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 asks for the calling thread's mask, so a thread pinned to processor 3 gets just {3}
    // here.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return {};
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

bool pin_this_thread_to_cpu(int cpu) {
    // CPU_SET needs an index inside the mask, so other numbers are refused first.
    if (cpu < 0 || cpu >= CPU_SETSIZE) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set) == 0;
}

int this_thread_cpu() { return ::sched_getcpu(); }

}  // namespace qv::platform
