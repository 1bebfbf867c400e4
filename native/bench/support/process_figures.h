#pragma once
// This benchmark process's own figures: wall time since a start, CPU time (the process's or the
// calling thread's), the monotonic clock, and the memory lines of /proc/self/status.

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace qv::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User + system time of the whole process, every thread.
inline double process_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// CPU time of the calling thread in milliseconds: a busy machine stretches wall time, not this.
inline double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Seconds of CLOCK_MONOTONIC, the clock a profiler's timestamps can be set to.
inline double monotonic_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A kB line of /proc/self/status ("VmRSS:", "VmHWM:") in MiB; 0 when absent.
inline double status_mib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::char_traits<char>::length(field);
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + n, nullptr) / 1024.0;
    return 0.0;
}

// Restarts the peak (VmHWM) at the current resident set.
inline void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace qv::bench
