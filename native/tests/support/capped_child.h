#pragma once
// Runs a piece of work in a child process whose address space may grow only so far past what it
// holds when it starts, so a test shows that a reader's memory stays bounded by construction:
// the work either reports back or dies for want of memory. No cap under the address sanitizer,
// which reserves terabytes of address space up front.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

namespace qv::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCapsAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kCapsAddressSpace = false;
#else
inline constexpr bool kCapsAddressSpace = true;
#endif
#else
inline constexpr bool kCapsAddressSpace = true;
#endif

// What `work` returned in the child, "threw <what>" when it threw (say an allocation past the
// cap), or "died (status N)" / "killed by signal N".
inline std::string run_in_capped_child(const std::function<std::string()>& work, std::size_t headroom_bytes) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (kCapsAddressSpace) {
            std::size_t pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            const rlim_t cap = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom_bytes;
            const rlimit limit{cap, cap};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        std::string report;
        try {
            report = work();
        } catch (const std::exception& e) {
            report = std::string("threw ") + e.what();
        }
        (void)!::write(pipe_ends[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string report;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return "died (status " + std::to_string(WEXITSTATUS(status)) + ")";
    return report;
}

}  // namespace qv::test
